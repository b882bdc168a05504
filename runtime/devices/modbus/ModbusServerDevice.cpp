/*
 * Answers Modbus requests, over TCP or as a serial slave, from the values of tags bound to
 * addresses. bindTag fills the `served` table with the slots of each tag; servesRequest checks a
 * request against this table, then the Qt server handles it, fetching and storing data through
 * readUnit and writeUnit. With TCP, a session calls answer(), which gathers the decoded writes
 * instead of doing them, and confirmed() turns their results into the final reply. The serial
 * slave writes its tags directly. With TCP the table is used from the server thread too, so
 * servedMutex guards it.
 */
#include "devices/modbus/ModbusServerDevice.h"

#include "devices/DeviceError.h"
#include "devices/modbus/ModbusSerialSettings.h"
#include "devices/modbus/ModbusTcpSession.h"
#include "security/AuditTrail.h"
#include "security/WriteOrigin.h"
#include "tags/Tag.h"
#include "tags/TagDataType.h"

#include <QDebug>
#include <QHostAddress>
#include <QModbusRtuSerialSlave>
#include <QModbusTcpServer>
#include <QTcpServer>
#include <QTcpSocket>

namespace orvan {

namespace {

const QString tcpServerType = QStringLiteral("modbustcpserver");
const QString rtuSlaveType = QStringLiteral("modbusrtuslave");

// The Qt server with its data taken from and given to the device's tags.
template<typename Base>
class TagServer : public Base
{
public:
    explicit TagServer(ModbusServerDevice* device)
        : device(device)
    {
    }

    QModbusResponse answer(const QModbusRequest& request) { return processRequest(request); }

protected:
    // Refusing here, before the Qt server acts, means a request that touches even one address
    // without a tag changes nothing. Requests for which touchedBy finds no range pass on to the Qt
    // server.
    QModbusResponse processRequest(const QModbusPdu& request) override
    {
        if (!device->servesRequest(request))
            return QModbusExceptionResponse(request.functionCode(), QModbusExceptionResponse::IllegalDataAddress);
        return Base::processRequest(request);
    }
    bool readData(QModbusDataUnit* unit) const override { return device->readUnit(unit); }
    bool writeData(const QModbusDataUnit& unit) override { return device->writeUnit(unit); }

private:
    ModbusServerDevice* const device;
};

int serverAddressOf(const QString& text)
{
    bool ok = false;
    const int number = text.trimmed().toInt(&ok);
    return ok && number >= 1 && number <= 247 ? number : 1;
}

// The table and the address range a request touches; false for requests without one.
struct Touched
{
    QModbusDataUnit::RegisterType table = QModbusDataUnit::Invalid;
    quint16 address = 0;
    quint16 count = 0;
};

// Returns the ranges the request names in its leading words, which servesRequest checks one by
// one. A combined read and write yields two ranges, and both must be served; a function code not
// listed yields an empty list, so nothing is checked for it.
QVector<Touched> touchedBy(const QModbusPdu& request)
{
    quint16 address = 0;
    quint16 count = 1;
    quint16 value = 0;
    switch (request.functionCode()) {
    case QModbusPdu::ReadCoils:
        request.decodeData(&address, &count);
        return { { QModbusDataUnit::Coils, address, count } };
    case QModbusPdu::ReadDiscreteInputs:
        request.decodeData(&address, &count);
        return { { QModbusDataUnit::DiscreteInputs, address, count } };
    case QModbusPdu::ReadHoldingRegisters:
        request.decodeData(&address, &count);
        return { { QModbusDataUnit::HoldingRegisters, address, count } };
    case QModbusPdu::ReadInputRegisters:
        request.decodeData(&address, &count);
        return { { QModbusDataUnit::InputRegisters, address, count } };
    case QModbusPdu::WriteSingleCoil:
        request.decodeData(&address, &value);
        return { { QModbusDataUnit::Coils, address, 1 } };
    case QModbusPdu::WriteMultipleCoils:
        request.decodeData(&address, &count);
        return { { QModbusDataUnit::Coils, address, count } };
    case QModbusPdu::WriteSingleRegister:
    case QModbusPdu::MaskWriteRegister:
        request.decodeData(&address, &value);
        return { { QModbusDataUnit::HoldingRegisters, address, 1 } };
    case QModbusPdu::WriteMultipleRegisters:
        request.decodeData(&address, &count);
        return { { QModbusDataUnit::HoldingRegisters, address, count } };
    case QModbusPdu::ReadWriteMultipleRegisters: {
        quint16 writeAddress = 0;
        quint16 writeCount = 0;
        request.decodeData(&address, &count, &writeAddress, &writeCount);
        return { { QModbusDataUnit::HoldingRegisters, address, count },
                 { QModbusDataUnit::HoldingRegisters, writeAddress, writeCount } };
    }
    default:
        return {};
    }
}

} // namespace

ModbusServerDevice::ModbusServerDevice(const QString& deviceType,
                                       const IODeviceConfiguration& configuration, QObject* parent)
    : ServerDevice(deviceType, configuration, parent)
{
    if (deviceType == tcpServerType) {
        bool ok = false;
        const int configured = configuration.parameter(QStringLiteral("PortNumber")).trimmed().toInt(&ok);
        // Port 0 is accepted, and listen() then records the port the system picked; text such as
        // "70000" or "abc" gives 502, the standard Modbus port.
        port = ok && configured >= 0 && configured < 65536 ? configured : 502;
        tcp = true;
    } else {
        auto* rtu = new TagServer<QModbusRtuSerialSlave>(this);
        ModbusSerialSettings::apply(*rtu, configuration);
        rtu->setServerAddress(serverAddressOf(configuration.parameter(QStringLiteral("StationNumber"))));
        rtu->setParent(this);
        server = rtu;
    }
}

ModbusServerDevice::~ModbusServerDevice()
{
    // Must happen here: the Qt server calls back into readUnit and writeUnit, whose members no
    // longer exist once the base destructors run.
    stop();
}

bool ModbusServerDevice::isModbusServerType(const QString& deviceType)
{
    return deviceType == tcpServerType || deviceType == rtuSlaveType;
}

bool ModbusServerDevice::bindTag(const QString& address, Tag* tag)
{
    if (!ServerDevice::bindTag(address, tag))
        return false;
    const ModbusAddress parsed = ModbusAddress::parse(address);
    // A coil, a discrete input or one bit of a register takes a single slot, whatever the tag's
    // type; other tags take as many registers as their value fills.
    const bool bits = parsed.isBitTable() || parsed.getBit() >= 0;
    const int count = bits ? 1 : ModbusValueCodec::registerCount(*tag);
    // A two-register tag fits at 65534 (65534 + 2 = 65536) but not at 65535, where its second
    // register would lie past the last address.
    if (!parsed.isValid() || parsed.getAddress() + count > 0x10000
        || (parsed.isBitTable() && tag->getType() == TagDataType::String)) {
        qWarning().noquote() << QStringLiteral("Tag %1: the address \"%2\" of server %3 is not a Modbus address it can serve")
                                    .arg(tag->getName(), address, getName());
        return false;
    }
    std::lock_guard<std::mutex> locker(servedMutex);
    for (int i = 0; i < count; ++i) {
        const Key key(parsed.getTable(), parsed.getAddress() + i);
        const Tag* earlier = served.value(key).tag;
        if (earlier && earlier != tag) {
            qWarning().noquote() << QStringLiteral("Tag %1 at \"%2\" of server %3 shares a register with tag %4; %1 serves it")
                                        .arg(tag->getName(), address, getName(), earlier->getName());
        }
        Served slot;
        slot.tag = tag;
        // An index of -1 marks an on/off slot for readUnit and writeUnit; otherwise it is the
        // register's place within the value, so a two-register tag at 100 gets index 0 at 100 and
        // 1 at 101.
        slot.index = bits ? -1 : i;
        slot.bit = parsed.getBit();
        served.insert(key, slot);
    }
    return true;
}

void ModbusServerDevice::start()
{
    if (tcp ? isServing() : server->state() != QModbusDevice::UnconnectedState)
        return;
    QString failure;
    if (tcp ? startServing([this, &failure](QObject* host) { return listen(host, failure); }) : server->connectDevice()) {
        setErrorCode(DeviceError::None);
        return;
    }
    if (tcp)
        stopServing();
    setErrorCode(DeviceError::ListenFailed);
    qWarning().noquote() << QStringLiteral("Modbus server %1 cannot start: %2").arg(getName(), tcp ? failure : server->errorString());
}

// On the server thread: the Qt server answers requests there; the sessions of the guarded TCP
// server frame them.
bool ModbusServerDevice::listen(QObject* host, QString& failure)
{
    // `host` owns the handler and the listening socket. The handler does not open a port itself;
    // it decodes requests and builds responses for the sessions.
    auto* handler = new TagServer<QModbusTcpServer>(this);
    handler->setParent(host);
    handler->setServerAddress(serverAddressOf(parameter(QStringLiteral("UnitId"))));
    server = handler;
    auto* tcpServer = new QTcpServer(host);
    ConnectionGuard* guard = newGuard(tcpServer);
    guard->guard(tcpServer, [this, guard](QTcpSocket* socket) { adoptSession(new ModbusTcpSession(*this, *guard, socket)); });
    if (!tcpServer->listen(getListenAddress(), quint16(port))) {
        failure = tcpServer->errorString();
        return false;
    }
    listeningPort = tcpServer->serverPort();
    return true;
}

void ModbusServerDevice::stop()
{
    if (!tcp) {
        server->disconnectDevice();
        return;
    }
    stopServing();
    server = nullptr;
    listeningPort = 0;
}

bool ModbusServerDevice::isListening() const
{
    if (tcp)
        return listeningPort != 0;
    return server->state() == QModbusDevice::ConnectedState;
}

quint16 ModbusServerDevice::serverPort() const
{
    return listeningPort;
}

QModbusResponse ModbusServerDevice::answer(const QModbusRequest& request, QVector<ServedWrites::Write>& writes)
{
    // While `collected` is set, writeUnit adds its writes to the caller's list instead of writing
    // the tags. The Qt server calls it before answer() returns, so the pointer is needed just for
    // this call, and clearing it keeps it from outliving the list.
    collected = &writes;
    const QModbusResponse response = static_cast<TagServer<QModbusTcpServer>*>(server)->answer(request);
    collected = nullptr;
    if (response.isException())
        writes.clear();
    return response;
}

// The first failed write turns the whole response into an exception, even if others succeeded:
// with results written, out of range, written, the client gets IllegalDataValue. With no results
// the response goes out as it is.
QModbusResponse ModbusServerDevice::confirmed(const QModbusResponse& response, const QVector<Tag::WriteResult>& results)
{
    for (const Tag::WriteResult& result : results) {
        if (!result.written)
            return QModbusExceptionResponse(response.functionCode(), exceptionFor(result.reason));
    }
    return response;
}

QModbusExceptionResponse::ExceptionCode ModbusServerDevice::exceptionFor(const QString& reason)
{
    if (reason == Tag::DeviceOffline)
        return QModbusExceptionResponse::GatewayTargetDeviceFailedToRespond;
    if (reason == Tag::ReadOnlyAddress)
        return QModbusExceptionResponse::IllegalDataAddress;
    if (reason == Tag::OutOfRange)
        return QModbusExceptionResponse::IllegalDataValue;
    return QModbusExceptionResponse::ServerDeviceFailure;
}

bool ModbusServerDevice::servesRequest(const QModbusPdu& request) const
{
    const QVector<Touched> ranges = touchedBy(request);
    std::lock_guard<std::mutex> locker(servedMutex);
    for (const Touched& range : ranges) {
        // Counted in int, so a range from 65535 with count 2 runs on to 65536 instead of wrapping
        // to 0; bindTag puts no tag there, and the request is refused.
        for (int address = range.address; address < int(range.address) + range.count; ++address) {
            if (!served.contains(Key(range.table, address)))
                return false;
        }
    }
    return true;
}

QVector<quint16> ModbusServerDevice::registersOf(const Served& slot) const
{
    QVector<quint16> registers = ModbusValueCodec::encode(slot.tag->getValue(), *slot.tag, order);
    // Whatever length encode() gives, the list is brought to the tag's full register count, padded
    // with zeros, so that slot.index stays inside it.
    registers.resize(ModbusValueCodec::registerCount(*slot.tag));
    return registers;
}

bool ModbusServerDevice::readUnit(QModbusDataUnit* unit) const
{
    QHash<Tag*, QVector<quint16>> encoded; // a multi-register value is encoded once per request
    std::lock_guard<std::mutex> locker(servedMutex);
    for (uint i = 0; i < unit->valueCount(); ++i) {
        const auto it = served.constFind(Key(unit->registerType(), unit->startAddress() + int(i)));
        if (it == served.cend())
            return false;
        const Served& slot = it.value();
        if (slot.index < 0) {
            const QVariant value = slot.tag->getValue();
            // Text such as "true" is 0 as a number but true as a bool, so either test turns the
            // bit on.
            const bool on = value.toDouble() != 0 || value.toBool();
            // Without a bit number, as for a coil, "on" yields 1; bit 3 of a register yields 8,
            // with the register's other bits read as 0.
            const int bit = qMax(0, slot.bit);
            unit->setValue(int(i), on ? quint16(1u << bit) : quint16(0));
            continue;
        }
        auto cached = encoded.find(slot.tag);
        // Taking the value once also keeps the registers of one answer consistent, since the tag
        // may change between two calls of getValue().
        if (cached == encoded.end())
            cached = encoded.insert(slot.tag, registersOf(slot));
        unit->setValue(int(i), cached->value(slot.index));
    }
    return true;
}

bool ModbusServerDevice::writeUnit(const QModbusDataUnit& unit)
{
    // The registers of one value are gathered first, so that a 32-bit value written in one
    // request reaches its tag once and whole; a partial write keeps the other registers.
    QVector<ServedWrites::Write> writes;
    {
        QHash<Tag*, QVector<quint16>> gathered;
        QVector<Tag*> tags;
        std::lock_guard<std::mutex> locker(servedMutex);
        for (uint i = 0; i < unit.valueCount(); ++i) {
            const auto it = served.constFind(Key(unit.registerType(), unit.startAddress() + int(i)));
            if (it == served.cend())
                return false;
            const Served& slot = it.value();
            const quint16 value = unit.value(int(i));
            if (slot.index < 0) {
                // Writing 8 to a register bound at bit 3 gives (8 >> 3) & 1 = 1, so on; without a
                // bit number, any nonzero value is on.
                const bool on = slot.bit >= 0 ? (value >> slot.bit) & 1 : value != 0;
                writes.append({ slot.tag, slot.tag->getType() == TagDataType::Bool ? QVariant(on) : QVariant(on ? 1 : 0) });
                continue;
            }
            auto entry = gathered.find(slot.tag);
            if (entry == gathered.end()) {
                // Starting from the tag's current registers is what lets a write to 101 alone
                // change the second half of a value held at 100 and 101.
                entry = gathered.insert(slot.tag, registersOf(slot));
                tags.append(slot.tag);
            }
            (*entry)[slot.index] = value;
        }
        for (Tag* tag : qAsConst(tags)) {
            // The registers hold the tag's own value: scaling belongs to the link to its device.
            const QVariant value = ModbusValueCodec::decode(gathered[tag].constData(), *tag, -1, order);
            if (value.isValid())
                writes.append({ tag, value });
        }
    }
    // A TCP request's writes go to the tags through its session, which answers once they have
    // ended; a serial slave, which must answer at once, writes them here.
    if (collected) {
        *collected += writes;
        return true;
    }
    // The lock was released with the block above. std::mutex is not recursive, so a write that led
    // back to the served table would otherwise block for ever.
    for (const ServedWrites::Write& write : qAsConst(writes))
        AuditTrail::instance()->writeTag(*write.tag, write.value, WriteOrigin::server(QLatin1String(AuditTrail::ModbusServer)));
    return true;
}

} // namespace orvan
