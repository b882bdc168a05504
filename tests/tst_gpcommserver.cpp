// The panel's tag server with real clients on loopback: JSON lines over TCP and the same
// messages over WebSocket; reads, subscriptions coalesced per tag, writes with and without the
// token, unknown addresses, values with their quality and time, and hostile clients
// (malformed, oversized, flooding, not reading).

#include "ModbusPeers.h"

#include "devices/ConnectionGuard.h"
#include "devices/DeviceError.h"
#include "devices/IODeviceConfiguration.h"
#include "devices/IODeviceManager.h"
#include "devices/gpcomm/GPCommServerDevice.h"
#include "devices/gpcomm/GPCommSession.h"
#include "devices/modbus/ModbusClientDevice.h"
#include "tags/AnalogTag.h"
#include "tags/DigitalTag.h"
#include "tags/StringTag.h"
#include "tags/TagDataType.h"
#include "tags/TagManager.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTcpSocket>
#include <QWebSocket>
#include <QtTest>

#include <memory>

using namespace orvan;

namespace {

// Plant hands these bytes to the server before it starts, and the write tests send the same ones
// in an auth message, so both sides agree from one place.
const QByteArray Token = "s3cret-token";

// Tags level (Float, 0..100 clipped) at "40001" and name (String) at "name".
class Plant
{
public:
    // Builds the tags first, then the server, then binds, because bindTag() takes the tags that
    // the manager looks up by name. Token and limits are set before start(), so no client can
    // connect while they are still missing. The protocol text goes through as given; a test uses
    // that to configure one the server does not know.
    explicit Plant(const QString& protocol, const ConnectionLimits& limits = ConnectionLimits())
    {
        QVariant zero(0.0), empty { QString() };
        QList<Tag*> list;
        // The 0, 100 and true here are what clip the level: a write of 150 is stored as 100 and
        // one of -3 as 0, which writesThatAreClampedOrRefused() relies on.
        list << new AnalogTag(QStringLiteral("tank.level"), TagDataType::Float, zero, false, QString(), 0, 100, true,
                              false, 1, 0);
        list << new StringTag(QStringLiteral("tank.name"), TagDataType::String, empty, false, QString(), 0);
        tags.init(list);
        IODeviceConfiguration configuration(QStringLiteral("gpcommserver"));
        configuration.setParameter(QStringLiteral("Name"), QStringLiteral("ZolmetGPCommServer0"));
        // Port 0 lets the system pick a free port, so tests do not collide with each other or with
        // a running server. Client asks serverPort() for the number that was picked.
        configuration.setParameter(QStringLiteral("PortNumber"), QStringLiteral("0"));
        configuration.setParameter(QStringLiteral("ProtocolType"), protocol);
        server.reset(new GPCommServerDevice(QStringLiteral("gpcommserver"), configuration));
        server->bindTag(QStringLiteral("40001"), level());
        server->bindTag(QStringLiteral("name"), tags.getTag(QStringLiteral("tank.name")));
        server->setAccessToken(Token);
        server->setConnectionLimits(limits);
        server->start();
    }

    Tag* level() const { return tags.getTag(QStringLiteral("tank.level")); }

    // Members are destroyed in reverse order, so the server goes before the manager that holds its
    // bound tags. Swapping the two declarations would leave the server with tags that are gone.
    TagManager tags;
    std::unique_ptr<GPCommServerDevice> server;
};

// A client of either kind that sends one message and reads the answers.
class Client
{
public:
    // Creates one of the two sockets and starts connecting without waiting for the result; the
    // other pointer stays null, and the remaining methods choose their branch by it. Call
    // connected() before sending. The handlers capture this, so a client must stay where it was
    // built.
    Client(const Plant& plant, bool webSocket)
    {
        const quint16 port = plant.server->serverPort();
        if (webSocket) {
            ws.reset(new QWebSocket);
            QObject::connect(ws.get(), &QWebSocket::textMessageReceived,
                             [this](const QString& text) { received << QJsonDocument::fromJson(text.toUtf8()).object(); });
            ws->open(QUrl(QStringLiteral("ws://127.0.0.1:%1").arg(port)));
        } else {
            tcp.reset(new QTcpSocket);
            QObject::connect(tcp.get(), &QTcpSocket::readyRead, [this] {
                // One readyRead can bring several lines or part of one. The loop takes the
                // complete lines and leaves a partial one in the socket until its newline arrives.
                // While reading is false, nothing is taken at all.
                while (reading && tcp->canReadLine())
                    received << QJsonDocument::fromJson(tcp->readLine()).object();
            });
            tcp->connectToHost(QHostAddress::LocalHost, port);
        }
    }

    // A WebSocket must finish its upgrade handshake, which needs the event loop, so that branch
    // waits with qWaitFor(). A plain TCP connect is completed by the system for a listening port,
    // so blocking in waitForConnected() is enough there.
    bool connected()
    {
        if (ws)
            return QTest::qWaitFor([this] { return ws->state() == QAbstractSocket::ConnectedState; });
        return tcp->waitForConnected(5000);
    }
    // A server under a sanitizer takes its time over a flood of a thousand messages.
    bool disconnected()
    {
        // The event loop runs while this waits, so messages sent just before the close still reach
        // received. hostileClients() needs that to see the last error.
        return QTest::qWaitFor([this] {
            return (ws ? ws->state() : tcp->state()) == QAbstractSocket::UnconnectedState;
        }, 30000);
    }

    // On TCP the newline ends the message, so text must not contain one of its own. A WebSocket
    // message carries its own boundary and gets nothing appended.
    void sendRaw(const QByteArray& text)
    {
        if (ws)
            ws->sendTextMessage(QString::fromUtf8(text));
        else
            tcp->write(text + '\n');
    }
    // Sends a request and waits for the next answer.
    QJsonObject ask(const QByteArray& request)
    {
        // The count is taken before sending, so the answer is the first message that arrives
        // afterwards. With a subscription active, an update could take that place; ask while no
        // change is pending. After a timeout the returned object holds just a "timeout" key, so
        // looking up any other key yields an undefined value.
        const int before = received.size();
        sendRaw(request);
        if (!QTest::qWaitFor([&] { return received.size() > before; }))
            return QJsonObject { { QStringLiteral("timeout"), true } };
        return received.at(before);
    }

    std::unique_ptr<QTcpSocket> tcp;
    std::unique_ptr<QWebSocket> ws;
    QList<QJsonObject> received;
    // Set to false to leave arriving data in the TCP socket, either to look at the raw line or to
    // play a client that has stopped reading. The WebSocket handler does not look at it.
    bool reading = true;
};

// Seeds one holding register and one input register, both at offset 0. plcTables(555) gives
// {"hr":{"0":[555]},"ir":{"0":[11]}}; the tests reach the first as 400001 and the second as
// 300001.
QJsonObject plcTables(int holding)
{
    return QJsonObject { { QStringLiteral("hr"), QJsonObject { { QStringLiteral("0"), QJsonArray { holding } } } },
                         { QStringLiteral("ir"), QJsonObject { { QStringLiteral("0"), QJsonArray { 11 } } } } };
}

// A pymodbus PLC on loopback, a station polling it, and the tag server serving tags of that
// station at their own names.
struct PlcPlant
{
    // Members are initialised in declaration order, and each step needs the one before: the port
    // is chosen, the PLC started on it, and the station created in devices for that port. The tag
    // server comes last.
    explicit PlcPlant(int holding)
        : port(freeTcpPort())
        , plc(startTcpPeer(port, 1, plcTables(holding)))
        , device(tcpPlcDevice(devices, QStringLiteral("plc.s1"), port))
        , plant(QStringLiteral("json"))
    {
    }
    // Polling stops before the tags let go of their device. After this body the members go in
    // reverse order: the tag server, the tags, the devices and last the PLC process, so the tags
    // are detached while the device still exists.
    ~PlcPlant()
    {
        devices.stopAll();
        for (const auto& tag : tags)
            tag->setDevice(nullptr);
    }
    // A port of 0 means none was found, and then nothing is probed. Tests check this before
    // starting the devices, so a missing PLC shows up as that and not as a later timeout.
    bool ready() const { return port && tcpPortAnswers(port) && device; }
    AnalogTag* addTag(const QString& name, const QString& address, int init)
    {
        // The tag is bound under its own name, unlike in Plant where addresses such as 40001
        // differ from the tag names. The vector holds pointers, so a further addTag() may move
        // them about without invalidating the tag that the server and the caller refer to.
        QVariant initial(init);
        tags.emplace_back(new AnalogTag(name, TagDataType::UInt16, initial, false, address, 0, 0, false, false, 0, 0));
        tags.back()->setDevice(device);
        plant.server->bindTag(name, tags.back().get());
        return tags.back().get();
    }
    // Asks the PLC through a separate peer process, past the device and the tag, so it shows what
    // really arrived there. A failed request gives -1, which an unsigned 16-bit register cannot
    // hold.
    int holdingInPlc() const
    {
        return peerRequest(QStringLiteral("tcp"), QString::number(port), 1, { QStringLiteral("read-hr"), QStringLiteral("0"), QStringLiteral("1") })
            .value(QStringLiteral("values")).toArray().at(0).toInt(-1);
    }

    quint16 port;
    std::unique_ptr<PeerProcess> plc;
    IODeviceManager devices;
    ModbusClientDevice* device;
    std::vector<std::unique_ptr<AnalogTag>> tags; // outlive the server that serves them
    Plant plant;
};

// The compact form has no line breaks. An indented one would be cut into several messages by the
// newline framing on TCP.
QByteArray json(const QJsonObject& object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

} // namespace

// Qt Test runs the private slots in the order declared, and a slot ending in _data fills the rows
// of the test it is named after. Each test builds its own Plant or PlcPlant, so no tag value,
// session or login carries over from one to the next.
class tst_GPCommServer : public QObject
{
    Q_OBJECT

private slots:
    void readsSubscribesAndWrites_data();
    void readsSubscribesAndWrites();
    void updatesAreCoalescedPerTag();
    void everyNumberTypeIsAJsonNumber_data();
    void everyNumberTypeIsAJsonNumber();
    void valuesCarryQualityAndTime();
    void subscriptionPollsTheDevice();
    void writesAreAnsweredOnceTheDeviceHasThem();
    void writesThatAreClampedOrRefused_data();
    void writesThatAreClampedOrRefused();
    void unknownProtocolDoesNotServe();
    void hostileClients_data();
    void hostileClients();
    void clientThatNeverReads();
    void stalledAndSilentClientsAreClosed_data();
    void stalledAndSilentClientsAreClosed();
};

void tst_GPCommServer::readsSubscribesAndWrites_data()
{
    // stalledAndSilentClientsAreClosed_data() uses these rows too. The mixed case of "WebSocket"
    // counts: hostileClients() configures "websocket", so both spellings have to be served.
    QTest::addColumn<QString>("protocol");
    QTest::addRow("json over TCP") << "json";
    QTest::addRow("websocket") << "WebSocket";
}

// Takes one client through a whole session. The steps build on each other: the login further down
// stays in force for the later writes, and each expected value is the one the step before left
// behind.
void tst_GPCommServer::readsSubscribesAndWrites()
{
    QFETCH(QString, protocol);
    Plant plant(protocol);
    QVERIFY(plant.server->serverPort() != 0);
    QCOMPARE(plant.server->errorCode(), int(DeviceError::None));
    Client client(plant, protocol != QLatin1String("json"));
    QVERIFY(client.connected());

    plant.level()->setValue(42.5);
    // One unbound address does not spoil the request: the two known ones are answered under
    // "values" and the third is listed under "unknown".
    QJsonObject answer = client.ask(R"({"id": 1, "read": ["40001", "name", "nothing"]})");
    QCOMPARE(answer.value(QLatin1String("id")).toInt(), 1);
    QCOMPARE(answer.value(QLatin1String("values")).toObject().value(QLatin1String("40001")).toDouble(), 42.5);
    QCOMPARE(answer.value(QLatin1String("values")).toObject().value(QLatin1String("name")).toString(), QString());
    QCOMPARE(answer.value(QLatin1String("unknown")).toArray(), QJsonArray { QStringLiteral("nothing") });

    // Without the token nothing is written.
    answer = client.ask(R"({"write": {"40001": 10}})");
    QCOMPARE(answer.value(QLatin1String("refused")).toArray(), QJsonArray { QStringLiteral("40001") });
    QVERIFY(answer.contains(QLatin1String("error")));
    QCOMPARE(plant.level()->getValue().toDouble(), 42.5);
    // A wrong token is answered with false and the connection stays open, so the right one can
    // follow on the same client.
    QCOMPARE(client.ask(R"({"auth": "guess"})").value(QLatin1String("auth")).toBool(), false);
    QCOMPARE(client.ask(json({ { QStringLiteral("auth"), QString::fromLatin1(Token) } })).value(QLatin1String("auth")).toBool(),
             true);

    // Known and unknown addresses are mixed again, so two are written and one is reported. The
    // escaped quotes check that JSON text arrives in the string tag as it's "B", without the
    // backslashes.
    answer = client.ask(R"({"write": {"40001": 12.5, "name": "it's \"B\"", "nothing": 1}})");
    QCOMPARE(answer.value(QLatin1String("written")).toArray().size(), 2);
    QCOMPARE(answer.value(QLatin1String("unknown")).toArray(), QJsonArray { QStringLiteral("nothing") });
    QCOMPARE(plant.level()->getValue().toDouble(), 12.5);
    QCOMPARE(plant.tags.getTag(QStringLiteral("tank.name"))->getValue().toString(), QStringLiteral("it's \"B\""));
    // A value the tag refuses is refused, not written.
    QTest::ignoreMessage(QtWarningMsg, "Tag tank.level cannot take the value high");
    answer = client.ask(R"({"write": {"40001": "high"}})");
    QCOMPARE(answer.value(QLatin1String("refused")).toArray(), QJsonArray { QStringLiteral("40001") });

    // A subscription answers with the value now, then with each change.
    answer = client.ask(R"({"subscribe": ["40001"]})");
    QCOMPARE(answer.value(QLatin1String("values")).toObject().value(QLatin1String("40001")).toDouble(), 12.5);
    // Taken after the subscription has been answered, so the next message to arrive can only come
    // from the change below.
    const int before = client.received.size();
    plant.level()->setValue(77.0);
    QTRY_VERIFY(client.received.size() > before);
    QCOMPARE(client.received.last().value(QLatin1String("values")).toObject().value(QLatin1String("40001")).toDouble(), 77.0);

    answer = client.ask(R"({"unsubscribe": ["40001"]})");
    QCOMPARE(answer.value(QLatin1String("unsubscribed")).toArray(), QJsonArray { QStringLiteral("40001") });
    const int after = client.received.size();
    plant.level()->setValue(5.0);
    // An update still due would have been sent within three intervals, so an unchanged count shows
    // that the client was really unsubscribed.
    QTest::qWait(3 * GPCommSession::UpdateIntervalMs);
    QCOMPARE(client.received.size(), after);
}

// Checks that a burst of changes costs a subscriber one message, and that this message names just
// the tags that changed.
void tst_GPCommServer::updatesAreCoalescedPerTag()
{
    Plant plant(QStringLiteral("json"));
    Client client(plant, false);
    QVERIFY(client.connected());
    client.ask(R"({"subscribe": ["40001", "name"]})");
    const int before = client.received.size();
    // Sets 0.5, 1.0 and so on up to 50.0 without returning to the event loop, so the test itself
    // cannot receive anything in between.
    for (int i = 1; i <= 100; ++i)
        plant.level()->setValue(double(i) / 2);
    QTRY_VERIFY(client.received.size() > before);
    QTest::qWait(3 * GPCommSession::UpdateIntervalMs);
    // A hundred changes within one interval arrive as one message with the latest value.
    QCOMPARE(client.received.size(), before + 1);
    const QJsonObject values = client.received.last().value(QLatin1String("values")).toObject();
    QCOMPARE(values.value(QLatin1String("40001")).toDouble(), 50.0);
    // The client subscribed to name as well, but that tag did not change, so it must not be
    // repeated in the update.
    QVERIFY(!values.contains(QLatin1String("name")));
}

void tst_GPCommServer::everyNumberTypeIsAJsonNumber_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QJsonValue>("expected");

    QTest::addRow("unsigned 8, not a control character") << int(TagDataType::UInt8) << QVariant(1) << QJsonValue(1);
    QTest::addRow("signed 8") << int(TagDataType::Int8) << QVariant(-5) << QJsonValue(-5);
    QTest::addRow("unsigned 16") << int(TagDataType::UInt16) << QVariant(1234) << QJsonValue(1234);
    QTest::addRow("signed 16") << int(TagDataType::Int16) << QVariant(-1234) << QJsonValue(-1234);
    // 4000000000 is above the signed 32-bit maximum of 2147483647, so a detour through int would
    // damage it. It is written as a double, which holds it exactly.
    QTest::addRow("unsigned 32, past signed 32") << int(TagDataType::UInt32) << QVariant(4000000000.0) << QJsonValue(4000000000.0);
    QTest::addRow("signed 32") << int(TagDataType::Int32) << QVariant(-70000) << QJsonValue(-70000);
    QTest::addRow("unsigned BCD 8") << int(TagDataType::UBcd8) << QVariant(42) << QJsonValue(42);
    QTest::addRow("unsigned BCD 16") << int(TagDataType::UBcd16) << QVariant(1234) << QJsonValue(1234);
    QTest::addRow("signed BCD 16") << int(TagDataType::SBcd16) << QVariant(-123) << QJsonValue(-123);
    QTest::addRow("float") << int(TagDataType::Float) << QVariant(12.5) << QJsonValue(12.5);
    QTest::addRow("double") << int(TagDataType::Double) << QVariant(0.1) << QJsonValue(0.1);
    // JSON has no way to write NaN, so the value is expected as null instead of as text or as a
    // broken message.
    QTest::addRow("double NaN: null") << int(TagDataType::Double) << QVariant(qQNaN()) << QJsonValue(QJsonValue::Null);
    QTest::addRow("bool") << int(TagDataType::Bool) << QVariant(true) << QJsonValue(true);
}

void tst_GPCommServer::everyNumberTypeIsAJsonNumber()
{
    QFETCH(int, type);
    QFETCH(QVariant, value);
    QFETCH(QJsonValue, expected);

    Plant plant(QStringLiteral("json"));
    QVariant zero(0);
    std::unique_ptr<Tag> tag;
    // The bool row needs a DigitalTag; the other rows differ in nothing but the type code given to
    // an AnalogTag.
    if (type == TagDataType::Bool)
        tag.reset(new DigitalTag(QStringLiteral("typed"), unsigned(type), zero, false, QString()));
    else
        tag.reset(new AnalogTag(QStringLiteral("typed"), unsigned(type), zero, false, QString(), 0, 0, false, false, 0, 0));
    QVERIFY(tag->setValue(value));
    plant.server->bindTag(QStringLiteral("typed"), tag.get());
    Client client(plant, false);
    QVERIFY(client.connected());

    // The text as sent, so that "1234" for 1234 cannot pass.
    client.reading = false;
    client.sendRaw(R"({"read": ["typed"]})");
    QVERIFY(QTest::qWaitFor([&] { return client.tcp->canReadLine(); }));
    const QByteArray line = client.tcp->readLine().trimmed();
    const QJsonValue sent = QJsonDocument::fromJson(line).object().value(QLatin1String("values")).toObject().value(
        QLatin1String("typed"));
    // QJsonValue compares the type along with the value, so the string "1234" is not equal to the
    // number 1234. The raw line is printed when they differ.
    QVERIFY2(sent == expected, line.constData());
}

void tst_GPCommServer::valuesCarryQualityAndTime()
{
    Plant plant(QStringLiteral("json"));
    Client client(plant, false);
    QVERIFY(client.connected());
    const QDateTime before = QDateTime::currentDateTimeUtc();
    plant.level()->setValue(30.0);

    QJsonObject answer = client.ask(R"({"subscribe": ["40001"]})");
    QCOMPARE(answer.value(QLatin1String("quality")).toObject().value(QLatin1String("40001")).toString(), QStringLiteral("good"));
    const QString timeText = answer.value(QLatin1String("time")).toObject().value(QLatin1String("40001")).toString();
    const QDateTime time = QDateTime::fromString(timeText, Qt::ISODateWithMs);
    QVERIFY2(time.isValid() && time.timeSpec() == Qt::UTC, qPrintable(timeText));
    // The time must lie between the moment before the write and now. The lower bound gets one
    // millisecond of slack because the text carries whole milliseconds.
    QVERIFY(time >= before.addMSecs(-1) && time <= QDateTime::currentDateTimeUtc());

    // A change of quality alone reaches the subscribers, with the value it qualifies.
    for (Tag::Quality quality : { Tag::Quality::Bad, Tag::Quality::Stale, Tag::Quality::Good }) {
        const int count = client.received.size();
        plant.level()->setQuality(quality);
        QTRY_VERIFY(client.received.size() > count);
        const QJsonObject update = client.received.last();
        QCOMPARE(update.value(QLatin1String("quality")).toObject().value(QLatin1String("40001")).toString(),
                 Tag::qualityName(quality));
        QCOMPARE(update.value(QLatin1String("values")).toObject().value(QLatin1String("40001")).toDouble(), 30.0);
        // The time belongs to the value and not to its quality, so it stays the same through all
        // three updates.
        QCOMPARE(update.value(QLatin1String("time")).toObject().value(QLatin1String("40001")).toString(), timeText);
    }
}

// A tag that only the tag server serves is polled once a client subscribes to it, and is no
// longer refreshed once the client lets it go.
void tst_GPCommServer::subscriptionPollsTheDevice()
{
    // The PLC holds 555 and the tag starts at 7, so the value shows at once whether the tag has
    // been read from the device.
    PlcPlant rig(555);
    QVERIFY2(rig.ready(), "the pymodbus server did not start");
    AnalogTag& counter = *rig.addTag(QStringLiteral("counter"), QStringLiteral("400001"), 7);
    rig.devices.startAll();
    ModbusClientDevice* device = rig.device;
    Plant& plant = rig.plant;

    Client client(plant, false);
    QVERIFY(client.connected());
    // At least two polling cycles have passed without a subscriber. That the tag still reads 7
    // afterwards is therefore not just a matter of asking too early.
    QTRY_VERIFY(device->getStatistics().cycles >= 2);
    // Nothing has read it: the start value, and said to be bad.
    QJsonObject answer = client.ask(R"({"read": ["counter"]})");
    QCOMPARE(answer.value(QLatin1String("values")).toObject().value(QLatin1String("counter")).toInt(), 7);
    QCOMPARE(answer.value(QLatin1String("quality")).toObject().value(QLatin1String("counter")).toString(), QStringLiteral("bad"));

    client.ask(R"({"subscribe": ["counter"]})");
    // The answer to the subscription may still carry the 7, so this waits for the update that
    // follows the first poll.
    QTRY_COMPARE(client.received.last().value(QLatin1String("values")).toObject().value(QLatin1String("counter")).toInt(), 555);
    QCOMPARE(client.received.last().value(QLatin1String("quality")).toObject().value(QLatin1String("counter")).toString(),
             QStringLiteral("good"));

    client.ask(R"({"unsubscribe": ["counter"]})");
    // Once nobody subscribes, the tag keeps its last value of 555 and its quality falls to stale,
    // which is what tells a reader that it is no longer refreshed.
    QTRY_COMPARE(counter.getQuality(), Tag::Quality::Stale);
    answer = client.ask(R"({"read": ["counter"]})");
    QCOMPARE(answer.value(QLatin1String("values")).toObject().value(QLatin1String("counter")).toInt(), 555);
    QCOMPARE(answer.value(QLatin1String("quality")).toObject().value(QLatin1String("counter")).toString(), QStringLiteral("stale"));
}

// A write is answered once the PLC has confirmed it, or refused with the reason; a PLC that
// is down refuses it, and does not get it later when it comes back.
void tst_GPCommServer::writesAreAnsweredOnceTheDeviceHasThem()
{
    PlcPlant rig(1);
    QVERIFY2(rig.ready(), "the pymodbus server did not start");
    AnalogTag& setpoint = *rig.addTag(QStringLiteral("setpoint"), QStringLiteral("400001"), 0);
    rig.addTag(QStringLiteral("measured"), QStringLiteral("300001"), 0);
    rig.devices.startAll();
    ModbusClientDevice* device = rig.device;
    Plant& plant = rig.plant;
    // Waits until the station is online. A write sent earlier would be refused as offline and
    // would say nothing about the address.
    QTRY_COMPARE(device->errorCode(), 0);

    Client client(plant, false);
    QVERIFY(client.connected());
    QVERIFY(client.ask(json({ { QStringLiteral("auth"), QString::fromLatin1(Token) } })).value(QLatin1String("auth")).toBool());
    QTest::ignoreMessage(QtWarningMsg, "Tag measured: cannot write to device plc.s1: the address is read-only");
    // One request with a writable and a read-only address: the first is written and the second
    // refused with its reason, so one failure does not stop the other write.
    QJsonObject answer = client.ask(R"({"id": 5, "write": {"setpoint": 321, "measured": 4}})");
    QCOMPARE(answer.value(QLatin1String("id")).toInt(), 5);
    QCOMPARE(answer.value(QLatin1String("written")).toArray(), QJsonArray { QStringLiteral("setpoint") });
    QCOMPARE(answer.value(QLatin1String("reasons")).toObject().value(QLatin1String("measured")).toString(),
             QStringLiteral("read-only address"));
    // Answered after the PLC confirmed: the value is there.
    QCOMPARE(setpoint.getValue().toInt(), 321);
    QCOMPARE(rig.holdingInPlc(), 321);

    rig.plc->stop();
    // The device has to notice the loss first; the warning and the reason expected below are those
    // of a station already known to be offline.
    QTRY_VERIFY(device->errorCode() != 0);
    QTest::ignoreMessage(QtWarningMsg, "Tag setpoint: cannot write to device plc.s1: not connected");
    answer = client.ask(R"({"write": {"setpoint": 999}})");
    QCOMPARE(answer.value(QLatin1String("written")).toArray(), QJsonArray());
    QCOMPARE(answer.value(QLatin1String("reasons")).toObject().value(QLatin1String("setpoint")).toString(),
             QStringLiteral("device offline"));
    QCOMPARE(setpoint.getValue().toInt(), 321);

    // The new PLC starts with 1 again. Had the refused 999 been kept and sent after the reconnect,
    // the register would show it.
    rig.plc = startTcpPeer(rig.port, 1, plcTables(1));
    QVERIFY2(tcpPortAnswers(rig.port), "the pymodbus server did not start again");
    QTRY_VERIFY_WITH_TIMEOUT(device->errorCode() == 0 && device->getStatistics().cycles > 0, 15000);
    // Gives a write that was wrongly held back time to arrive before the register is read.
    QTest::qWait(300);
    QCOMPARE(rig.holdingInPlc(), 1);
}

void tst_GPCommServer::writesThatAreClampedOrRefused_data()
{
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<bool>("written");
    QTest::addColumn<bool>("clamped");
    QTest::addColumn<QString>("reason");
    QTest::addColumn<double>("stored");
    // The tag: level, a Float clipped to 0..100, at 40001.
    QTest::addRow("in range") << QByteArray("12.5") << true << false << QString() << 12.5;
    QTest::addRow("above the range: clamped") << QByteArray("150") << true << true << QString() << 100.0;
    QTest::addRow("below the range: clamped") << QByteArray("-3") << true << true << QString() << 0.0;
    // The test stores 7.0 before writing, so a refused row expects to find exactly that value
    // again.
    QTest::addRow("not a number") << QByteArray("\"high\"") << false << false << "refused" << 7.0;
    // JSON has no literal for NaN or infinity, so a client can only try them as text. They are
    // refused as out of range, while a word such as "high" is refused as no number.
    QTest::addRow("NaN as text") << QByteArray("\"nan\"") << false << false << "out of range" << 7.0;
    QTest::addRow("infinity as text") << QByteArray("\"-inf\"") << false << false << "out of range" << 7.0;
}

void tst_GPCommServer::writesThatAreClampedOrRefused()
{
    QFETCH(QByteArray, value);
    QFETCH(bool, written);
    QFETCH(bool, clamped);
    QFETCH(QString, reason);
    QFETCH(double, stored);

    Plant plant(QStringLiteral("json"));
    plant.level()->setValue(7.0);
    Client client(plant, false);
    QVERIFY(client.connected());
    QVERIFY(client.ask(json({ { QStringLiteral("auth"), QString::fromLatin1(Token) } })).value(QLatin1String("auth")).toBool());
    if (!written)
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^Tag tank.level cannot take the value ")));
    // The row's text goes into the request as raw JSON: 150 arrives as a number, while "high"
    // brings its own quotes and arrives as a string.
    const QJsonObject answer = client.ask("{\"write\": {\"40001\": " + value + "}}");
    QCOMPARE(answer.value(QLatin1String("written")).toArray().contains(QStringLiteral("40001")), written);
    QCOMPARE(answer.value(QLatin1String("clamped")).toArray().contains(QStringLiteral("40001")), clamped);
    QCOMPARE(answer.value(QLatin1String("reasons")).toObject().value(QLatin1String("40001")).toString(), reason);
    QCOMPARE(plant.level()->getValue().toDouble(), stored);
}

void tst_GPCommServer::unknownProtocolDoesNotServe()
{
    // Expected before Plant is built, because its constructor starts the server and the warning
    // comes from there. Qt Test also fails a test whose expected message does not appear.
    QTest::ignoreMessage(QtWarningMsg, "Server channel ZolmetGPCommServer0 has the protocol type 2 which is neither "
                                       "json nor websocket; it does not serve");
    Plant plant(QStringLiteral("2"));
    QCOMPARE(plant.server->serverPort(), quint16(0));
    QCOMPARE(plant.server->errorCode(), int(DeviceError::Configuration));
}

void tst_GPCommServer::hostileClients_data()
{
    QTest::addColumn<bool>("webSocket");
    QTest::addColumn<QByteArray>("message");
    QTest::addColumn<int>("repeat");
    QTest::addColumn<QString>("lastError");

    // The padding alone is already longer than the limit, so the line is too long however the rest
    // is counted.
    const QByteArray oversized = "{\"read\": [\"" + QByteArray(GPCommSession::MaxMessageBytes + 10, 'a') + "\"]}";
    QTest::addRow("malformed, TCP") << false << QByteArray("{\"read\": [") << GPCommSession::MaxErrors
                                    << "too many bad messages";
    QTest::addRow("not an object, websocket") << true << QByteArray("[1, 2]") << GPCommSession::MaxErrors
                                              << "too many bad messages";
    QTest::addRow("oversized line, TCP") << false << oversized << 1 << "message longer than 64 KiB";
    // Each of these messages is valid by itself; it is their number that ends the session, with
    // the same error text as repeated bad ones.
    QTest::addRow("flood, TCP") << false << QByteArray(R"({"read": ["40001"]})") << 2000 << "too many bad messages";
    // Starts with one address and adds MaxAddresses more, which makes one too many.
    QByteArray tooMany = "{\"read\": [\"40001\"";
    for (int i = 0; i < GPCommSession::MaxAddresses; ++i)
        tooMany += ", \"40001\"";
    tooMany += "]}";
    QTest::addRow("too many addresses a message, websocket") << true << tooMany << GPCommSession::MaxErrors
                                                            << "too many bad messages";
}

void tst_GPCommServer::hostileClients()
{
    QFETCH(bool, webSocket);
    QFETCH(QByteArray, message);
    QFETCH(int, repeat);
    QFETCH(QString, lastError);

    Plant plant(webSocket ? QStringLiteral("websocket") : QStringLiteral("json"));
    Client client(plant, webSocket);
    QVERIFY(client.connected());
    for (int i = 0; i < repeat; ++i)
        client.sendRaw(message);
    QVERIFY(client.disconnected());
    // last() must not be called on an empty list, so this comes first. It also shows that the
    // client is told why before it is cut off.
    QVERIFY(!client.received.isEmpty());
    QCOMPARE(client.received.last().value(QLatin1String("error")).toString(), lastError);
    // The client can see the close before the server has dropped the session, so the count is
    // waited for.
    QTRY_COMPARE(plant.server->sessionCount(), 0);

    // Others are served as before.
    Client next(plant, webSocket);
    QVERIFY(next.connected());
    QVERIFY(next.ask(R"({"read": ["40001"]})").contains(QLatin1String("values")));
}

void tst_GPCommServer::clientThatNeverReads()
{
    Plant plant(QStringLiteral("json"));
    Client client(plant, false);
    QVERIFY(client.connected());
    // Answered while the client still reads, so what piles up later consists of updates alone.
    client.ask(R"({"subscribe": ["name"]})");
    // The client stops reading: its socket takes no more than a byte, the kernel's buffers fill.
    client.reading = false;
    client.tcp->setReadBufferSize(1);
    Tag* name = plant.tags.getTag(QStringLiteral("tank.name"));
    qint64 largest = 0;
    // About 12 MB of updates over three seconds, far more than the sockets' buffers take.
    const int valueSize = 200000;
    for (int i = 0; i < 60; ++i) {
        // The letter changes from step to step. Setting the same text again would be no change and
        // would send no update.
        name->setValue(QString(valueSize, QLatin1Char('a' + i % 26)));
        // Slightly longer than the update interval, so the values are not merged into one update
        // and the backlog gets its chance to grow.
        QTest::qWait(GPCommSession::UpdateIntervalMs + 5);
        largest = std::max(largest, plant.server->largestBacklog());
    }
    // The panel holds no more than one update beyond its backlog limit: the latest value.
    QVERIFY(largest > 0);
    // The bound is the backlog limit, plus one value of 200000 characters that may be queued on
    // top of it, plus 1000 bytes for the JSON around that value.
    QVERIFY2(largest < GPCommSession::UpdateBacklogBytes + valueSize + 1000, QByteArray::number(largest).constData());
    QCOMPARE(plant.server->sessionCount(), 1);
}

void tst_GPCommServer::stalledAndSilentClientsAreClosed_data()
{
    readsSubscribesAndWrites_data();
}

void tst_GPCommServer::stalledAndSilentClientsAreClosed()
{
    QFETCH(QString, protocol);
    const bool webSocket = protocol != QLatin1String("json");
    ConnectionLimits limits;
    // The read timeout is well below the idle timeout, so the elapsed time tells which of the two
    // closed a connection.
    limits.idleTimeoutMs = 1500;
    limits.readTimeoutMs = 400;
    Plant plant(protocol, limits);
    Client busy(plant, webSocket);
    Client silent(plant, webSocket);
    QVERIFY(busy.connected() && silent.connected());
    QElapsedTimer clock;
    clock.start();
    if (!webSocket) {
        // A byte now and then of a line that never ends is cut off after the read timeout.
        Client slow(plant, false);
        QVERIFY(slow.connected());
        // The pauses of 150 ms are shorter than the read timeout of 400 ms, but six of them make
        // 900 ms. The client is therefore cut off only if the time counts from the start of the
        // line and not from its last byte.
        for (int i = 0; i < 6 && slow.tcp->state() == QAbstractSocket::ConnectedState; ++i) {
            slow.tcp->write("{");
            QTest::qWait(150);
        }
        QVERIFY(slow.disconnected());
        QVERIFY2(clock.elapsed() < limits.idleTimeoutMs, QByteArray::number(clock.elapsed()).constData());
    }
    // One that asks now and then stays; one that says nothing is closed after the idle timeout.
    while (clock.elapsed() < limits.idleTimeoutMs + 1000) {
        QVERIFY(busy.ask(R"({"read": ["40001"]})").contains(QLatin1String("values")));
        QTest::qWait(200);
    }
    QVERIFY(silent.disconnected());
    // The slow client has been closed and the silent one too, so the session left is the busy one.
    QTRY_COMPARE(plant.server->sessionCount(), 1);
}

// Sockets and timers need an event loop but no display, so the test runs on a QCoreApplication.
QTEST_GUILESS_MAIN(tst_GPCommServer)
#include "tst_gpcommserver.moc"
