/*
 * Polls the subscribed tags of a Modbus station and carries out their writes over a link that the
 * stations of one serial line share. createDevice builds the device and its link, attachTag turns
 * tags into points, and start opens the link. A cycle then runs from poll through sendRead,
 * finishRead and endCycle, which arms the timer for the next one. Requests refer to plannedPoints,
 * which refers to points, so those indexes must hold for as long as replies are awaited.
 * cycleGeneration marks replies that outlived their cycle. Writes go beside the cycle, from
 * writeValue through sendWrite to finishWrite, and report through their callback.
 */
#include "devices/modbus/ModbusClientDevice.h"

#include "devices/DeviceError.h"
#include "devices/modbus/ModbusLink.h"
#include "devices/modbus/ModbusSerialSettings.h"
#include "tags/Tag.h"
#include "tags/TagDataType.h"

#include <QDebug>
#include <QModbusReply>
#include <QModbusRtuSerialMaster>
#include <QModbusTcpClient>
#include <QStringList>

namespace orvan {

namespace {

const QString tcpType = QStringLiteral("modbustcp");
const QString rtuType = QStringLiteral("modbusrtu");

// The value of the list parameter for station `index`: serial devices join one value per
// station with "&".
QString stationValue(const IODeviceConfiguration& configuration, const QString& key, int index)
{
    // Empty parts are kept so that positions still match: "1&&3" gives "1", an empty text and "3"
    // for stations 0 to 2. A station past the end of the list gets an empty text.
    const QStringList values = configuration.parameter(key).split(QLatin1Char('&'));
    return index < values.size() ? values.at(index) : QString();
}

ModbusByteOrder byteOrderOf(const IODeviceConfiguration& configuration, int station)
{
    ModbusByteOrder order;
    order.swap16 = isFlagSet(stationValue(configuration, QStringLiteral("Swap16"), station));
    order.swap32 = isFlagSet(stationValue(configuration, QStringLiteral("Swap32"), station));
    order.swapString = isFlagSet(stationValue(configuration, QStringLiteral("SwapString"), station));
    return order;
}

// A text that is no number, or a number outside 0 to 247, falls back to unit 1: " 17 " gives 17,
// while "300" and an empty text give 1.
int unitIdOf(const QString& text)
{
    bool ok = false;
    const int unit = text.trimmed().toInt(&ok);
    return ok && unit >= 0 && unit <= 247 ? unit : 1;
}

int tcpUnitId(const IODeviceConfiguration& configuration)
{
    // The first parameter with any text decides, even if that text is no valid unit: "abc" in the
    // first gives unit 1 without a look at the second.
    for (const char* key : { "DestinationUnitId", "DestinationNetworkId" }) {
        const QString text = configuration.parameter(QLatin1String(key));
        if (!text.isEmpty())
            return unitIdOf(text);
    }
    return 1;
}

QModbusClient* newTcpClient(const IODeviceConfiguration& configuration)
{
    auto* client = new QModbusTcpClient;
    // A missing or unreadable port converts to 0, so it falls back, as 70000 does, to 502, the
    // standard Modbus TCP port.
    const int port = configuration.parameter(QStringLiteral("PortNumber")).toInt();
    client->setConnectionParameter(QModbusDevice::NetworkAddressParameter,
                                   configuration.parameter(QStringLiteral("TargetIp")).trimmed());
    client->setConnectionParameter(QModbusDevice::NetworkPortParameter, port > 0 && port < 65536 ? port : 502);
    return client;
}

// The function code a good reply to a read of this table must carry; finishRead compares the two.
QModbusPdu::FunctionCode readFunction(QModbusDataUnit::RegisterType table)
{
    switch (table) {
    case QModbusDataUnit::Coils:
        return QModbusPdu::ReadCoils;
    case QModbusDataUnit::DiscreteInputs:
        return QModbusPdu::ReadDiscreteInputs;
    case QModbusDataUnit::InputRegisters:
        return QModbusPdu::ReadInputRegisters;
    default:
        return QModbusPdu::ReadHoldingRegisters;
    }
}

} // namespace

ModbusClientDevice::ModbusClientDevice(const QString& deviceType,
                                       const IODeviceConfiguration& configuration, int unitId,
                                       const ModbusByteOrder& order, QObject* parent)
    : ClientDevice(deviceType, configuration, parent)
    , unitId(unitId)
    , order(order)
{
    // A text that is no number leaves the period at its initial value instead of setting it to the
    // 0 that toInt gives on failure.
    bool ok = false;
    const int period = configuration.parameter(QStringLiteral("PollPeriod")).toInt(&ok);
    if (ok)
        setPollPeriod(period);
    // Single shot, because endCycle sets the next start itself; a repeating timer would keep
    // firing while replies are still awaited.
    pollTimer.setSingleShot(true);
    connect(&pollTimer, &QTimer::timeout, this, &ModbusClientDevice::poll);
    cycleWatchdog.setSingleShot(true);
    connect(&cycleWatchdog, &QTimer::timeout, this, &ModbusClientDevice::abandonCycle);
}

ModbusClientDevice::~ModbusClientDevice()
{
    // Cut off from the link first, so that a signal the link sends during teardown cannot start a
    // poll on a device that is half destroyed.
    running = false;
    if (link)
        link->disconnect(this);
}

bool ModbusClientDevice::isClientType(const QString& deviceType)
{
    return deviceType == tcpType || deviceType == rtuType;
}

// Any type other than the TCP one is built as a serial line, so callers check isClientType first.
// A serial line yields one device for the line itself, with the settings of the first station, and
// a child device per station name.
ModbusClientDevice* ModbusClientDevice::createDevice(const QString& deviceType,
                                                     const IODeviceConfiguration& configuration)
{
    if (deviceType == tcpType) {
        auto* device = new ModbusClientDevice(deviceType, configuration, tcpUnitId(configuration),
                                              byteOrderOf(configuration, 0));
        device->shareLink(new ModbusLink(newTcpClient(configuration), configuration, device));
        return device;
    }

    const QString name = configuration.parameter(QStringLiteral("Name"));
    const QStringList stations = configuration.parameter(QStringLiteral("StationName"))
                                     .split(QLatin1Char('&'), Qt::SkipEmptyParts);
    auto* line = new ModbusClientDevice(deviceType, configuration,
                                        unitIdOf(stationValue(configuration, QStringLiteral("StationNumber"), 0)),
                                        byteOrderOf(configuration, 0));
    auto* client = new QModbusRtuSerialMaster;
    ModbusSerialSettings::apply(*client, configuration);
    auto* link = new ModbusLink(client, configuration, line);
    line->shareLink(link);

    for (int i = 0; i < stations.size(); ++i) {
        // The station gets a copy of the line's configuration with its own name and number: line
        // "L" with stations "A&B" gives devices "L.A" and "L.B". The swap flags in the copy stay
        // joined, so the byte order below is read from the line's configuration by index.
        IODeviceConfiguration stationConfiguration = configuration;
        stationConfiguration.setParameter(QStringLiteral("Name"), name + QLatin1Char('.') + stations.at(i));
        stationConfiguration.setParameter(QStringLiteral("StationName"), stations.at(i));
        stationConfiguration.setParameter(QStringLiteral("StationNumber"),
                                          stationValue(configuration, QStringLiteral("StationNumber"), i));
        auto* station = new ModbusClientDevice(
            deviceType, stationConfiguration,
            unitIdOf(stationValue(configuration, QStringLiteral("StationNumber"), i)),
            byteOrderOf(configuration, i));
        station->shareLink(link);
        // The line becomes the QObject parent, so deleting the line deletes its stations.
        station->setParent(line);
        line->stationDevices.insert(stations.at(i), station);
        line->stationOrder.append(station);
        // The line works out its code again whenever a station's changes, so a station that
        // recovers also clears the line.
        connect(station, &IODevice::errorCodeChanged, line, &ModbusClientDevice::publishCode);
    }
    return line;
}

ClientDevice* ModbusClientDevice::deviceForStation(const QString& station)
{
    // An unknown station name falls back to this device, so a TCP device, which has no stations,
    // answers for any name.
    return stationDevices.value(station, this);
}

QList<ClientDevice*> ModbusClientDevice::getStationDevices() const
{
    QList<ClientDevice*> list;
    for (ModbusClientDevice* station : stationOrder)
        list.append(station);
    return list;
}

// The device's own code is kept apart from the published one; otherwise a line could not drop back
// to its own state once its stations are well again.
void ModbusClientDevice::setOwnCode(int code)
{
    ownCode = code;
    publishCode();
}

// A line is as well as its worst station: a dead station shows on the line too.
void ModbusClientDevice::publishCode()
{
    // The greater number counts as the worse, so the order of the DeviceError values matters here.
    // A device without stations simply publishes its own code.
    int worst = ownCode;
    for (ModbusClientDevice* station : qAsConst(stationOrder))
        worst = qMax(worst, station->errorCode());
    setErrorCode(worst);
}

void ModbusClientDevice::shareLink(ModbusLink* newLink)
{
    link = newLink;
    connect(link, &ModbusLink::connectedChanged, this, &ModbusClientDevice::onConnectedChanged);
    connect(link, &ModbusLink::errorCodeChanged, this, &ModbusClientDevice::onLinkErrorCode);
}

void ModbusClientDevice::setPollPeriod(int milliseconds)
{
    // A negative period becomes 0, which starts the next cycle as soon as the event loop is free.
    pollPeriod = qMax(0, milliseconds);
}

// Returns false, after a warning, for a tag this device cannot serve; such a tag gets no point and
// is never polled or written here.
bool ModbusClientDevice::attachTag(Tag* tag)
{
    const ModbusAddress address = ModbusAddress::parse(tag->getAddress());
    QString problem;
    if (!address.isValid())
        problem = QStringLiteral("is not a Modbus address");
    else if (address.isBitTable() && tag->getType() == TagDataType::String)
        problem = QStringLiteral("is a single bit and cannot hold a string");
    const int count = address.isBitTable() || address.getBit() >= 0 ? 1 : ModbusValueCodec::registerCount(*tag);
    // The last register must still have an address up to 65535: a value of two registers fits at
    // 65534 (65536 in the sum) but not at 65535 (65537).
    if (problem.isEmpty() && address.getAddress() + count > 0x10000)
        problem = QStringLiteral("leaves the register range");
    if (!problem.isEmpty()) {
        qWarning().noquote() << QStringLiteral("Tag %1: the address \"%2\" of device %3 %4; the tag stays unbound")
                                    .arg(tag->getName(), tag->getAddress(), getName(), problem);
        return false;
    }
    Point point;
    point.tag = tag;
    point.address = address;
    point.count = count;
    // The index is taken before the append, so it is the place the new point gets. Points are only
    // added at the end, which leaves the indexes in the current plan valid.
    pointOfTag.insert(tag, points.size());
    points.append(point);
    // Whatever value the tag held did not come from this device, so it counts as invalid until the
    // first read.
    if (running)
        tag->setValid(false);
    return true;
}

void ModbusClientDevice::detachTag(Tag* tag)
{
    // Dropping the tag from pointOfTag also makes a write still under way end as refused in
    // finishWrite, which then leaves the tag's value alone.
    const auto it = pointOfTag.find(tag);
    if (it == pointOfTag.end())
        return;
    points[it.value()].tag = nullptr; // the index stays, so plans and replies under way hold
    pointOfTag.erase(it);
}

void ModbusClientDevice::start()
{
    // Stations are started before the check below, since each has its own running flag.
    for (ModbusClientDevice* station : qAsConst(stationDevices))
        station->start();
    if (running || !link)
        return;
    running = true;
    invalidateTags();
    if (getType() == tcpType && parameter(QStringLiteral("TargetIp")).trimmed().isEmpty()) {
        qWarning().noquote() << QStringLiteral("Device %1 has no \"TargetIp\"; it does not connect").arg(getName());
        setOwnCode(DeviceError::Configuration);
        return;
    }
    // Another station may have brought the shared link up already. No connectedChanged would
    // follow then, so the first poll is made here.
    if (link->isConnected())
        poll();
    else
        link->start();
    // The link may have reported an error before this device was running, when onLinkErrorCode
    // ignores it, so the code is fetched now.
    setOwnCode(link->errorCode());
}

void ModbusClientDevice::stop()
{
    for (ModbusClientDevice* station : qAsConst(stationDevices))
        station->stop();
    if (running) {
        // Values that were good become stale, not invalid: they were really read and are merely no
        // longer refreshed. A lost connection, in contrast, invalidates them.
        for (const Point& point : qAsConst(points))
            markStale(point.tag);
    }
    running = false;
    pollTimer.stop();
    cycleWatchdog.stop();
    // A reply that still arrives belongs to an older generation, so sendRead's handler deletes it
    // without touching tags or the count.
    ++cycleGeneration;
    repliesAwaited = 0;
    if (link)
        link->stop();
}

void ModbusClientDevice::invalidateTags()
{
    for (const Point& point : qAsConst(points)) {
        if (point.tag)
            point.tag->setValid(false);
    }
}

// A value read before and no longer refreshed.
void ModbusClientDevice::markStale(Tag* tag)
{
    // Only a good value can turn stale; an invalid one must not be raised to stale, as it has
    // nothing worth showing.
    if (tag && tag->getQuality() == Tag::Quality::Good)
        tag->setQuality(Tag::Quality::Stale);
}

void ModbusClientDevice::onConnectedChanged(bool connected)
{
    if (!running)
        return;
    if (connected) {
        poll();
        return;
    }
    // Replies of the cycle under way may never come: the next cycle starts afresh.
    ++cycleGeneration;
    repliesAwaited = 0;
    pollTimer.stop();
    cycleWatchdog.stop();
    invalidateTags();
}

void ModbusClientDevice::onLinkErrorCode(int code)
{
    // The link's "no error" is not passed on, because an open connection does not prove that the
    // station answers. That is left to endCycle, after a cycle without failures.
    if (running && code != DeviceError::None)
        setOwnCode(code);
}

void ModbusClientDevice::poll()
{
    // While replies are awaited no new cycle starts, since replan would change the requests and
    // plannedPoints that those replies are looked up in.
    if (!running || repliesAwaited > 0 || !link || !link->isConnected())
        return;
    QVector<int> polled;
    polled.reserve(points.size());
    for (int i = 0; i < points.size(); ++i) {
        if (points[i].tag && points[i].tag->hasSubscriptions())
            polled.append(i);
    }
    // Both lists run in rising point order, so they differ just when the set of subscribed points
    // has changed; otherwise the old plan is reused.
    if (polled != plannedPoints)
        replan(polled);
    cycleClock.start();
    requestsAtCycleStart = statistics.requests;
    // With nothing subscribed the cycle still ends in the normal way, which keeps the timer going
    // so that a later subscription is noticed.
    if (requests.isEmpty()) {
        endCycle();
        return;
    }
    cycleFailure = DeviceError::None;
    // The full count is set before the first send. A request that fails at once runs finishRead
    // inside the loop, and counting up one by one would reach zero and end the cycle early.
    repliesAwaited = requests.size();
    // The limit lies one second beyond the link's own deadline, so ordinary timeouts are reported
    // through the replies first.
    cycleWatchdog.start(link->requestDeadline() + 1000);
    for (int i = 0; i < requests.size() && running; ++i)
        sendRead(i);
}

// A peer can hold a reply open past its timeout, with a frame header announcing more bytes
// than ever come. The cycle is then given up and the connection made again, which drops
// what the peer sent.
void ModbusClientDevice::abandonCycle()
{
    if (repliesAwaited == 0)
        return;
    ++statistics.timeouts;
    // A new generation comes before the requests are failed, so that the replies held open cannot
    // count down a later cycle.
    ++cycleGeneration;
    repliesAwaited = 0;
    for (const ModbusPollPlan::Request& request : qAsConst(requests))
        failRead(request, DeviceError::Timeout);
    // Saved here because endCycle resets cycleFailure, and publishes it only while the link is
    // connected.
    const int failure = cycleFailure;
    endCycle();
    setOwnCode(failure);
    if (link)
        link->reconnect(DeviceError::Timeout);
}

void ModbusClientDevice::replan(const QVector<int>& polled)
{
    // Points that fall out of the plan keep their last value, marked stale. The old plannedPoints
    // is needed for this, so it is replaced only afterwards.
    for (int index : qAsConst(plannedPoints)) {
        if (!polled.contains(index))
            markStale(points[index].tag);
    }
    plannedPoints = polled;
    QVector<ModbusPollPlan::Span> spans;
    spans.reserve(polled.size());
    for (int index : polled) {
        const Point& point = points[index];
        spans.append({ point.address.getTable(), point.address.getAddress(), point.count });
    }
    // A request names its spans by their position in this list, which equals the position in
    // plannedPoints. If points 0 and 2 are polled, plannedPoints is {0, 2} and span 1 leads to
    // point 2.
    requests = ModbusPollPlan::plan(spans);
}

void ModbusClientDevice::sendRead(int index)
{
    const ModbusPollPlan::Request& request = requests[index];
    ++statistics.requests;
    QModbusReply* reply = link->client()->sendReadRequest(
        QModbusDataUnit(request.table, request.address, quint16(request.count)), unitId);
    // No reply object means the request could not be sent, and a reply that has already finished
    // will not signal again, so both are handled at once.
    if (!reply || reply->isFinished()) {
        finishRead(index, reply);
        return;
    }
    const quint64 generation = cycleGeneration;
    connect(reply, &QModbusReply::finished, this, [this, index, reply, generation] {
        if (generation == cycleGeneration)
            finishRead(index, reply);
        else
            reply->deleteLater();
    });
}

// Also counts the failure in the statistics, so it is to be called once per failed reply. A null
// reply stands for a request that was not sent.
int ModbusClientDevice::failureOf(const QModbusReply* reply)
{
    if (!reply)
        return DeviceError::ConnectionLost;
    switch (reply->error()) {
    case QModbusDevice::ProtocolError:
        ++statistics.exceptions;
        return DeviceError::ExceptionResponse;
    case QModbusDevice::TimeoutError:
        ++statistics.timeouts;
        return DeviceError::Timeout;
    case QModbusDevice::ConnectionError:
    case QModbusDevice::ReplyAbortedError:
        return DeviceError::ConnectionLost;
    default:
        ++statistics.malformed;
        return DeviceError::MalformedResponse;
    }
}

void ModbusClientDevice::finishRead(int index, QModbusReply* reply)
{
    const ModbusPollPlan::Request& request = requests[index];
    if (reply && reply->error() == QModbusDevice::NoError) {
        const QModbusDataUnit unit = reply->result();
        // applyRead indexes the values without checking bounds, so a reply must match the function
        // and start address asked for and carry at least the requested count. Extra values are
        // accepted.
        if (reply->rawResult().functionCode() == readFunction(request.table)
            && unit.startAddress() == request.address && int(unit.valueCount()) >= request.count
            && unit.values().size() >= request.count) {
            applyRead(request, unit.values());
        } else {
            ++statistics.malformed;
            failRead(request, DeviceError::MalformedResponse);
        }
    } else {
        failRead(request, failureOf(reply));
    }
    if (reply)
        reply->deleteLater();
    // Reached on success and failure alike, so one bad request does not hold up the end of the
    // cycle.
    if (--repliesAwaited == 0)
        endCycle();
}

void ModbusClientDevice::applyRead(const ModbusPollPlan::Request& request, const QVector<quint16>& values)
{
    for (int span : request.spans) {
        const Point& point = points[plannedPoints[span]];
        if (!point.tag)
            continue;
        // The offset of the point within the request: a point at address 104 in a request starting
        // at 100 reads from the fifth value on.
        const quint16* registers = values.constData() + (point.address.getAddress() - request.address);
        QVariant raw = point.address.isBitTable()
                ? QVariant(registers[0] != 0)
                : ModbusValueCodec::decode(registers, *point.tag, point.address.getBit(), order);
        // A value that cannot be decoded spoils only its own tag; the other points of the request
        // are still updated.
        if (!raw.isValid()) {
            point.tag->setValid(false);
            continue;
        }
        // A coil or discrete input bound to a numeric tag becomes 1.0 or 0.0, so that the
        // conversion below gets a number.
        if (point.address.isBitTable() && point.tag->getType() != TagDataType::Bool)
            raw = raw.toBool() ? 1.0 : 0.0;
        point.tag->setDeviceValue(ModbusValueCodec::toEngineering(*point.tag, raw));
    }
}

void ModbusClientDevice::failRead(const ModbusPollPlan::Request& request, int code)
{
    // The first failure of the cycle is the one reported; later ones still invalidate their tags.
    if (cycleFailure == DeviceError::None)
        cycleFailure = code;
    for (int span : request.spans) {
        if (Tag* tag = points[plannedPoints[span]].tag)
            tag->setValid(false);
    }
}

void ModbusClientDevice::endCycle()
{
    cycleWatchdog.stop();
    ++statistics.cycles;
    statistics.lastCycleRequests = statistics.requests - requestsAtCycleStart;
    // Without a connection the code the link reported stays, instead of being replaced by the
    // outcome of an interrupted cycle.
    if (link && link->isConnected())
        setOwnCode(cycleFailure);
    cycleFailure = DeviceError::None;
    emit cycleFinished();
    scheduleNextCycle();
}

void ModbusClientDevice::scheduleNextCycle()
{
    if (!running)
        return;
    // The period runs from start to start: with 1000 ms and a cycle of 300 ms the timer waits 700
    // ms, and after a cycle of 1200 ms it waits 0.
    const qint64 elapsed = cycleClock.isValid() ? cycleClock.elapsed() : 0;
    pollTimer.start(int(qMax<qint64>(0, pollPeriod - elapsed)));
}

// True means only that the write was accepted; its outcome comes through done. On false, done is
// not called. From another thread the call is queued to the device's thread, from its own it runs
// directly.
bool ModbusClientDevice::writeValue(Tag* tag, const QVariant& value, const Tag::WriteDone& done)
{
    if (!running)
        return false;
    QPointer<ModbusClientDevice> self(this);
    QMetaObject::invokeMethod(this, [self, tag, value, done] {
        if (self)
            self->sendWrite(tag, value, done);
    });
    return true;
}

// A write to a device that is not connected is refused, not kept for later: the value it
// would bring may be long out of date when the device comes back.
void ModbusClientDevice::sendWrite(Tag* tag, const QVariant& value, const Tag::WriteDone& done)
{
    // The tag may have been detached between the request and this call, so it is looked up again.
    const int index = pointOfTag.value(tag, -1);
    if (index < 0) {
        if (done)
            done(Tag::WriteResult { false, Tag::Refused, false });
        return;
    }
    const Point point = points[index];
    if (!point.address.isWritable()) {
        failWrite(tag, Tag::ReadOnlyAddress, QStringLiteral("the address is read-only"), done);
        return;
    }
    if (!link || !link->isConnected()) {
        failWrite(tag, Tag::DeviceOffline, QStringLiteral("not connected"), done);
        return;
    }

    const QVariant raw = ModbusValueCodec::toRaw(*tag, value);
    const int address = point.address.getAddress();
    QModbusReply* reply = nullptr;
    QVariant confirmed;
    if (point.address.isBitTable()) {
        // A text such as "true" converts to the number 0, so toBool is asked as well.
        const bool on = raw.toDouble() != 0 || raw.toBool();
        confirmed = tag->getType() == TagDataType::Bool ? QVariant(on) : QVariant(on ? 1.0 : 0.0);
        reply = link->client()->sendWriteRequest(QModbusDataUnit(QModbusDataUnit::Coils, address, QVector<quint16> { quint16(on) }), unitId);
    } else if (point.address.getBit() >= 0) {
        writeBit(tag, address, point.address.getBit(), raw.toDouble() != 0 || raw.toBool(), done);
        return;
    } else {
        const QVector<quint16> registers = ModbusValueCodec::encode(raw, *tag, order);
        // An empty result is the encoder's sign that the value does not fit the tag's registers;
        // nothing is sent then.
        if (registers.isEmpty()) {
            failWrite(tag, Tag::OutOfRange, QStringLiteral("the value cannot be encoded"), done);
            return;
        }
        // Decoded back from the registers about to be sent, so the tag will show what they hold
        // and not the value asked for.
        confirmed = ModbusValueCodec::toEngineering(*tag, ModbusValueCodec::decode(registers.constData(), *tag, -1, order));
        reply = link->client()->sendWriteRequest(QModbusDataUnit(QModbusDataUnit::HoldingRegisters, address, registers), unitId);
    }
    ++statistics.requests;
    if (!reply || reply->isFinished()) {
        finishWrite(tag, reply, confirmed, done);
        return;
    }
    connect(reply, &QModbusReply::finished, this,
            [this, tag, reply, confirmed, done] { finishWrite(tag, reply, confirmed, done); });
}

void ModbusClientDevice::failWrite(Tag* tag, const QString& reason, const QString& detail, const Tag::WriteDone& done)
{
    qWarning().noquote() << QStringLiteral("Tag %1: cannot write to device %2: %3").arg(tag->getName(), getName(), detail);
    if (done)
        done(Tag::WriteResult { false, reason, false });
}

// A bit of a register is written by reading the register and writing it back with the bit
// changed; masked writes are not served by every device.
void ModbusClientDevice::writeBit(Tag* tag, int address, int bit, bool on, const Tag::WriteDone& done)
{
    // With swapped bytes the bit sits in the other half of the register: bit 3 becomes (3 + 8) %
    // 16 = 11, and bit 12 becomes 4.
    const int physicalBit = order.swap16 ? (bit + 8) % 16 : bit;
    ++statistics.requests;
    QModbusReply* read = link->client()->sendReadRequest(QModbusDataUnit(QModbusDataUnit::HoldingRegisters, address, 1), unitId);
    const auto writeBack = [this, tag, address, physicalBit, on, read, done] {
        read->deleteLater();
        // The link is checked again because it may have dropped while the read was under way. A
        // failed read is passed on with its own error; the other cases pass null, which reports
        // the device as offline.
        if (read->error() != QModbusDevice::NoError || read->result().values().isEmpty() || !link || !link->isConnected()) {
            finishWrite(tag, read->error() != QModbusDevice::NoError ? read : nullptr, QVariant(), done);
            return;
        }
        const quint16 mask = quint16(1u << physicalBit);
        // Only the masked bit changes: with bit 11 the mask is 0x0800, so 0x0001 becomes 0x0801
        // when set, and clearing it gives 0x0001 again.
        const quint16 value = on ? (read->result().values().at(0) | mask) : (read->result().values().at(0) & ~mask);
        ++statistics.requests;
        QModbusReply* write = link->client()->sendWriteRequest(QModbusDataUnit(QModbusDataUnit::HoldingRegisters, address, QVector<quint16> { value }), unitId);
        if (!write || write->isFinished()) {
            finishWrite(tag, write, on, done);
            return;
        }
        connect(write, &QModbusReply::finished, this, [this, tag, write, on, done] { finishWrite(tag, write, on, done); });
    };
    if (!read) {
        finishWrite(tag, nullptr, QVariant(), done);
        return;
    }
    // A reply already finished would not signal again, so the second step runs directly.
    if (read->isFinished())
        writeBack();
    else
        connect(read, &QModbusReply::finished, this, writeBack);
}

// The common end of the writes that reached the sending stage: it sets the tag, calls done and
// releases the reply. The tag takes the confirmed value without waiting for the next poll.
void ModbusClientDevice::finishWrite(Tag* tag, QModbusReply* reply, const QVariant& confirmed, const Tag::WriteDone& done)
{
    if (reply && reply->error() == QModbusDevice::NoError) {
        // If the tag was detached meanwhile, the result is refused even though the device took the
        // value, since the tag can no longer show it.
        const bool attached = pointOfTag.contains(tag);
        if (attached)
            tag->setDeviceValue(confirmed);
        if (done)
            done(Tag::WriteResult { attached, attached ? QString() : Tag::Refused, false });
    } else {
        const int code = failureOf(reply);
        qWarning().noquote() << QStringLiteral("Tag %1: write to device %2 failed (error %3: %4)")
                                    .arg(tag->getName(), getName())
                                    .arg(code)
                                    .arg(reply ? reply->errorString() : QStringLiteral("not connected"));
        // An exception response means the device answered and declined, hence refused; the other
        // failures, a timeout or a malformed reply included, are reported as offline.
        if (done)
            done(Tag::WriteResult { false, code == DeviceError::ExceptionResponse ? Tag::Refused : Tag::DeviceOffline, false });
    }
    if (reply)
        reply->deleteLater();
}

} // namespace orvan
