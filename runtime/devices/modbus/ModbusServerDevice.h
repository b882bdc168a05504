#pragma once

#include "devices/ServedWrites.h"
#include "devices/ServerDevice.h"
#include "devices/modbus/ModbusAddress.h"
#include "devices/modbus/ModbusValueCodec.h"

#include <QHash>
#include <QList>
#include <QModbusPdu>
#include <QPointer>

#include <mutex>

class QModbusDataUnit;
class QModbusServer;

namespace orvan {

// The panel as a Modbus server: "modbustcpserver" on its "PortNumber" (unit "UnitId") or
// "modbusrtuslave" on a serial line (address "StationNumber"). It serves the bound tags at
// their addresses: a read takes the tags' current values, a write goes to the tags, so a
// master reads what the panel shows (the engineering value of a scaled tag, in the tag's data
// type) and its writes reach scripts and pages. A request that
// touches an address no tag is bound to gets the exception for an illegal data address.
// Modbus has no authentication of its own: the TCP server listens on the listen address only
// (loopback unless the application names another), lets in the masters of its allow list,
// and keeps its connections within the limits of its guard. Its masters are served on the
// server thread, and a master's write is answered once the devices of the tags written have
// confirmed it, or with the exception that fits its failure. A serial slave answers on the
// thread of its device, and writes to the tags at once.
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

    // On the server thread, for its sessions: the answer to one request, and the writes to
    // tags it asks for, which are to be made before it is sent.
    QModbusResponse answer(const QModbusRequest& request, QVector<ServedWrites::Write>& writes);
    // The answer to send once the writes have ended: the one given, or an exception.
    static QModbusResponse confirmed(const QModbusResponse& response, const QVector<Tag::WriteResult>& results);
    // The exception for a write refused with the reason.
    static QModbusExceptionResponse::ExceptionCode exceptionFor(const QString& reason);

    // Used by the Qt server.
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
    bool listen(QObject* host, QString& failure);

    QModbusServer* server = nullptr; // the serial slave, or the request handler of TCP
    bool tcp = false;
    int port = 502;
    quint16 listeningPort = 0;
    QVector<ServedWrites::Write>* collected = nullptr; // while answering a TCP request
    mutable std::mutex servedMutex; // the bindings are read on the server thread
    QHash<Key, Served> served;
    const ModbusByteOrder order;
};

} // namespace orvan
