#pragma once

#include "devices/ServerDevice.h"
#include "devices/modbus/ModbusAddress.h"
#include "devices/modbus/ModbusValueCodec.h"

#include <QHash>
#include <QList>
#include <QModbusPdu>
#include <QPointer>

class QModbusDataUnit;
class QModbusServer;
class QTcpServer;

namespace orvan {

// The panel as a Modbus server: "modbustcpserver" on its "PortNumber" (unit "UnitId") or
// "modbusrtuslave" on a serial line (address "StationNumber"). It serves the bound tags at
// their addresses: a read takes the tags' current values, a write goes to the tags, so a
// master reads what the panel shows (the engineering value of a scaled tag, in the tag's data
// type) and its writes reach scripts and pages. A request that
// touches an address no tag is bound to gets the exception for an illegal data address.
// Modbus has no authentication of its own: the TCP server listens on the listen address only
// (loopback unless the application names another), lets in the masters of its allow list,
// and keeps its connections within the limits of its guard.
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
    // The TCP port it listens on (the configured one, or the one given for port 0); 0 when not.
    quint16 serverPort() const;

    // The TCP server's answer to one request; used by its sessions.
    QModbusResponse answer(const QModbusRequest& request);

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
    bool listen();

    QModbusServer* server = nullptr; // the serial slave, or the request handler of TCP
    bool tcp = false;
    int port = 502;
    QTcpServer* tcpServer = nullptr;
    QHash<Key, Served> served;
    const ModbusByteOrder order;
};

} // namespace orvan
