// The panel's tag server with real clients on loopback: JSON lines over TCP and the same
// messages over WebSocket; reads, subscriptions coalesced per tag, writes with and without the
// token, unknown addresses, and hostile clients (malformed, oversized, flooding, not reading).

#include "devices/DeviceError.h"
#include "devices/IODeviceConfiguration.h"
#include "devices/gpcomm/GPCommServerDevice.h"
#include "devices/gpcomm/GPCommSession.h"
#include "tags/AnalogTag.h"
#include "tags/StringTag.h"
#include "tags/TagDataType.h"
#include "tags/TagManager.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTcpSocket>
#include <QWebSocket>
#include <QtTest>

#include <memory>

using namespace orvan;

namespace {

const QByteArray Token = "s3cret-token";

// Tags level (Float, 0..100 clipped) at "40001" and name (String) at "name".
class Plant
{
public:
    explicit Plant(const QString& protocol)
    {
        QVariant zero(0.0), empty { QString() };
        QList<Tag*> list;
        list << new AnalogTag(QStringLiteral("tank.level"), TagDataType::Float, zero, false, QString(), 0, 100, true,
                              false, 1, 0);
        list << new StringTag(QStringLiteral("tank.name"), TagDataType::String, empty, false, QString(), 0);
        tags.init(list);
        IODeviceConfiguration configuration(QStringLiteral("gpcommserver"));
        configuration.setParameter(QStringLiteral("Name"), QStringLiteral("ZolmetGPCommServer0"));
        // Port 0 lets the system pick a free port, which clients then read from serverPort(), so
        // no fixed port has to be free for the test.
        configuration.setParameter(QStringLiteral("PortNumber"), QStringLiteral("0"));
        configuration.setParameter(QStringLiteral("ProtocolType"), protocol);
        server.reset(new GPCommServerDevice(QStringLiteral("gpcommserver"), configuration));
        server->bindTag(QStringLiteral("40001"), level());
        server->bindTag(QStringLiteral("name"), tags.getTag(QStringLiteral("tank.name")));
        server->setAccessToken(Token);
        server->start();
    }

    Tag* level() const { return tags.getTag(QStringLiteral("tank.level")); }

    // Declared before the server, so destroyed after it: the bound tags outlive the server that
    // uses them.
    TagManager tags;
    std::unique_ptr<GPCommServerDevice> server;
};

// A client of either kind that sends one message and reads the answers.
class Client
{
public:
    Client(const Plant& plant, bool webSocket)
    {
        const quint16 port = plant.server->serverPort();
        if (webSocket) {
            ws.reset(new QWebSocket);
            // The handler is connected before opening, so no message can be missed. It captures
            // this, so a Client must stay where it was constructed.
            QObject::connect(ws.get(), &QWebSocket::textMessageReceived,
                             [this](const QString& text) { received << QJsonDocument::fromJson(text.toUtf8()).object(); });
            ws->open(QUrl(QStringLiteral("ws://127.0.0.1:%1").arg(port)));
        } else {
            tcp.reset(new QTcpSocket);
            QObject::connect(tcp.get(), &QTcpSocket::readyRead, [this] {
                // One readyRead may bring part of a line or several lines. Complete lines are
                // taken and a rest waits for the next signal. Text that is not JSON is recorded as
                // an empty object, so it still counts as an answer.
                while (reading && tcp->canReadLine())
                    received << QJsonDocument::fromJson(tcp->readLine()).object();
            });
            tcp->connectToHost(QHostAddress::LocalHost, port);
        }
    }

    bool connected()
    {
        // The WebSocket handshake needs events to be processed, which qWaitFor does. A plain TCP
        // connection can be waited for by blocking, as the kernel completes it.
        if (ws)
            return QTest::qWaitFor([this] { return ws->state() == QAbstractSocket::ConnectedState; });
        return tcp->waitForConnected(5000);
    }
    bool disconnected()
    {
        return QTest::qWaitFor([this] {
            return (ws ? ws->state() : tcp->state()) == QAbstractSocket::UnconnectedState;
        });
    }

    void sendRaw(const QByteArray& text)
    {
        // A WebSocket message carries its own bounds; over TCP the newline ends it, so the text
        // must not contain one.
        if (ws)
            ws->sendTextMessage(QString::fromUtf8(text));
        else
            tcp->write(text + '\n');
    }
    // Sends a request and waits for the next answer.
    QJsonObject ask(const QByteArray& request)
    {
        // The answer is whatever arrives first after sending: with 3 messages received before, it
        // is received.at(3). A subscription update counts too, so none may be due when ask is
        // called.
        const int before = received.size();
        sendRaw(request);
        if (!QTest::qWaitFor([&] { return received.size() > before; }))
            return QJsonObject { { QStringLiteral("timeout"), true } };
        return received.at(before);
    }

    // Exactly one of the two sockets is set; the methods test ws to tell which.
    std::unique_ptr<QTcpSocket> tcp;
    std::unique_ptr<QWebSocket> ws;
    QList<QJsonObject> received;
    bool reading = true;
};

QByteArray json(const QJsonObject& object)
{
    // The compact form has no line breaks. The indented one would be cut into several messages
    // over TCP, where a newline ends a message.
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

} // namespace

class tst_GPCommServer : public QObject
{
    Q_OBJECT

private slots:
    void readsSubscribesAndWrites_data();
    void readsSubscribesAndWrites();
    void updatesAreCoalescedPerTag();
    void unknownProtocolDoesNotServe();
    void hostileClients_data();
    void hostileClients();
    void clientThatNeverReads();
};

void tst_GPCommServer::readsSubscribesAndWrites_data()
{
    QTest::addColumn<QString>("protocol");
    QTest::addRow("json over TCP") << "json";
    QTest::addRow("websocket") << "WebSocket";
}

void tst_GPCommServer::readsSubscribesAndWrites()
{
    QFETCH(QString, protocol);
    Plant plant(protocol);
    QVERIFY(plant.server->serverPort() != 0);
    QCOMPARE(plant.server->errorCode(), int(DeviceError::None));
    Client client(plant, protocol != QLatin1String("json"));
    QVERIFY(client.connected());

    plant.level()->setValue(42.5);
    // An unknown address does not fail the request: the known ones are answered and the unknown
    // one is listed.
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
    // A wrong token is answered with false and leaves the connection open, so the right one can
    // follow on it.
    QCOMPARE(client.ask(R"({"auth": "guess"})").value(QLatin1String("auth")).toBool(), false);
    QCOMPARE(client.ask(json({ { QStringLiteral("auth"), QString::fromLatin1(Token) } })).value(QLatin1String("auth")).toBool(),
             true);

    // Entries are judged one by one: two are written though the third address is unknown. The raw
    // string passes the backslashes on to JSON, which turns them into plain quotes in the value.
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
    const int before = client.received.size();
    plant.level()->setValue(77.0);
    QTRY_VERIFY(client.received.size() > before);
    QCOMPARE(client.received.last().value(QLatin1String("values")).toObject().value(QLatin1String("40001")).toDouble(), 77.0);

    answer = client.ask(R"({"unsubscribe": ["40001"]})");
    QCOMPARE(answer.value(QLatin1String("unsubscribed")).toArray(), QJsonArray { QStringLiteral("40001") });
    const int after = client.received.size();
    // A change from 77, which would cause an update if the subscription still stood. Three
    // intervals give such an update time to arrive.
    plant.level()->setValue(5.0);
    QTest::qWait(3 * GPCommSession::UpdateIntervalMs);
    QCOMPARE(client.received.size(), after);
}

void tst_GPCommServer::updatesAreCoalescedPerTag()
{
    Plant plant(QStringLiteral("json"));
    Client client(plant, false);
    QVERIFY(client.connected());
    client.ask(R"({"subscribe": ["40001", "name"]})");
    const int before = client.received.size();
    // The values run from 0.5 to 50.0, inside the tag's range of 0 to 100, so none is clipped.
    // This thread processes no events between them, so the client sees nothing until the last is
    // set.
    for (int i = 1; i <= 100; ++i)
        plant.level()->setValue(double(i) / 2);
    QTRY_VERIFY(client.received.size() > before);
    // The first message alone proves little; further ones would come in later intervals, so wait
    // three before counting.
    QTest::qWait(3 * GPCommSession::UpdateIntervalMs);
    // A hundred changes within one interval arrive as one message with the latest value.
    QCOMPARE(client.received.size(), before + 1);
    const QJsonObject values = client.received.last().value(QLatin1String("values")).toObject();
    QCOMPARE(values.value(QLatin1String("40001")).toDouble(), 50.0);
    QVERIFY(!values.contains(QLatin1String("name")));
}

void tst_GPCommServer::unknownProtocolDoesNotServe()
{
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

    // Well-formed JSON whose filler alone is ten bytes over the limit, so its length is the only
    // thing wrong and one message is enough.
    const QByteArray oversized = "{\"read\": [\"" + QByteArray(GPCommSession::MaxMessageBytes + 10, 'a') + "\"]}";
    QTest::addRow("malformed, TCP") << false << QByteArray("{\"read\": [") << GPCommSession::MaxErrors
                                    << "too many bad messages";
    QTest::addRow("not an object, websocket") << true << QByteArray("[1, 2]") << GPCommSession::MaxErrors
                                              << "too many bad messages";
    QTest::addRow("oversized line, TCP") << false << oversized << 1 << "message longer than 64 KiB";
    // Each of these requests is valid by itself; their number is what ends the session, under the
    // same error text as malformed ones.
    QTest::addRow("flood, TCP") << false << QByteArray(R"({"read": ["40001"]})") << 2000 << "too many bad messages";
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
    QVERIFY(!client.received.isEmpty());
    QCOMPARE(client.received.last().value(QLatin1String("error")).toString(), lastError);
    // The server may drop its session a little after the client sees the close, so the count is
    // polled.
    QTRY_COMPARE(plant.server->sessionCount(), 0);

    // Others are served as before.
    Client next(plant, webSocket);
    QVERIFY(next.connected());
    // The new client comes from the same address, so the errors of the first were counted against
    // its session only.
    QVERIFY(next.ask(R"({"read": ["40001"]})").contains(QLatin1String("values")));
}

void tst_GPCommServer::clientThatNeverReads()
{
    Plant plant(QStringLiteral("json"));
    Client client(plant, false);
    QVERIFY(client.connected());
    client.ask(R"({"subscribe": ["name"]})");
    // The client stops reading: its socket takes no more than a byte, the kernel's buffers fill.
    client.reading = false;
    // Leaving lines unread would not be enough: without this limit Qt goes on moving data from the
    // kernel into its own unbounded buffer, and the server would see no backlog.
    client.tcp->setReadBufferSize(1);
    Tag* name = plant.tags.getTag(QStringLiteral("tank.name"));
    qint64 largest = 0;
    // About 12 MB of updates over three seconds, far more than the sockets' buffers take.
    const int valueSize = 200000;
    // 60 values of 200000 characters make the 12 million. The letter changes at each step, so each
    // value differs from the one before and counts as a change.
    for (int i = 0; i < 60; ++i) {
        name->setValue(QString(valueSize, QLatin1Char('a' + i % 26)));
        // Longer than one interval, so that the values are not simply merged into one update; the
        // server's backlog limit has to do the work.
        QTest::qWait(GPCommSession::UpdateIntervalMs + 5);
        largest = std::max(largest, plant.server->largestBacklog());
    }
    // The panel holds no more than one update beyond its backlog limit: the latest value.
    QVERIFY(largest > 0);
    // The letters take one byte each, so an update is valueSize bytes plus its JSON wrapping, for
    // which 1000 is allowed. On failure the measured figure is printed.
    QVERIFY2(largest < GPCommSession::UpdateBacklogBytes + valueSize + 1000, QByteArray::number(largest).constData());
    // A slow reader stays connected, unlike the clients in hostileClients.
    QCOMPARE(plant.server->sessionCount(), 1);
}

QTEST_GUILESS_MAIN(tst_GPCommServer)
#include "tst_gpcommserver.moc"
