#pragma once

#include "devices/ServerDevice.h"
#include "devices/modbus/ModbusAddress.h"
#include "devices/modbus/ModbusValueCodec.h"

#include <QHash>
#include <QModbusPdu>

class QModbusDataUnit;
class QModbusServer;

namespace orvan {

// The panel as a Modbus server: "modbustcpserver" on its "PortNumber" (unit "UnitId") or
// "modbusrtuslave" on a serial line (address "StationNumber"). It serves the bound tags at
// their addresses: a read takes the tags' current values, a write goes to the tags, so a
// master reads what the panel shows (the engineering value of a scaled tag, in the tag's data
// type) and its writes reach scripts and pages. A request that
// touches an address no tag is bound to gets the exception for an illegal data address.
// The TCP server listens on every interface unless "ListenAddress" (or the environment
// variable ORVAN_MODBUS_LISTEN_ADDRESS) names one.
class ModbusServerDevice : public ServerDevice
{
    Q_OBJECT

public:
    ModbusServerDevice(const QString& deviceType, const IODeviceConfiguration& configuration,
                       QObject* parent = nullptr);
    ~ModbusServerDevice() override;

    static bool isModbusServerType(const QString& deviceType);

    bool bindTag(const QString& address, Tag* tag) override;
    void start() override;
    void stop() override;
    bool isListening() const;

    // Used by the Qt server on the device's thread.
    bool servesRequest(const QModbusPdu& request) const;
    bool readUnit(QModbusDataUnit* unit) const;
    bool writeUnit(const QModbusDataUnit& unit);

private:
    struct Served
    {
        Tag* tag = nullptr;
        int index = 0; // register of the tag's value, or -1 for a coil or a register bit
        int bit = -1;
    };
    using Key = QPair<int, int>; // table, address

    QVector<quint16> registersOf(const Served& entry) const;

    QModbusServer* server = nullptr;
    QHash<Key, Served> served;
    const ModbusByteOrder order;
};

} // namespace orvan
