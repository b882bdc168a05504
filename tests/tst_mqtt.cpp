// The panel's MQTT connection against a real mosquitto broker on loopback, with mosquitto_sub
// and mosquitto_pub as the other side: what is published and how, writes from the broker, and
// a broker that is away at the start, restarted, or outlives the panel.

#include "PanelRun.h"

#include "alarms/AlarmEventHandler.h"
#include "alarms/AlarmEventHandlerGroup.h"
#include "alarms/AlarmManager.h"
#include "alarms/AlarmSummaryGroup.h"
#include "mqtt/MqttBridge.h"
#include "tags/AnalogTag.h"
#include "tags/DigitalTag.h"
#include "tags/StringTag.h"
#include "tags/TagManager.h"

#include <QDateTime>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>

using namespace orvan;

namespace {

quint16 freePort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost);
    return probe.serverPort();
}

// A mosquitto broker on a loopback port, without persistence, stopped by its process id.
class Broker
{
public:
    explicit Broker(quint16 port) : port(port) {}
    ~Broker() { stop(); }
    bool start()
    {
        config.open();
        config.write(QStringLiteral("listener %1 127.0.0.1\nallow_anonymous true\n").arg(port).toUtf8());
        config.flush();
        process.start(QStringLiteral("mosquitto"), { QStringLiteral("-c"), config.fileName() });
        if (!process.waitForStarted())
            return false;
        // Ready once it takes connections.
        for (int i = 0; i < 100; ++i) {
            QTcpSocket socket;
            socket.connectToHost(QHostAddress::LocalHost, port);
            if (socket.waitForConnected(100))
                return true;
            QTest::qWait(20);
        }
        return false;
    }
    void stop()
    {
        if (process.state() == QProcess::NotRunning)
            return;
        ::kill(pid_t(process.processId()), SIGTERM);
        process.waitForFinished(5000);
    }
    const quint16 port;

private:
    QTemporaryFile config;
    QProcess process;
};

// The messages mosquitto_sub prints ("topic payload" lines) for the topic pattern: the retained
// ones at once, then whatever comes within the wait.
QMap<QString, QByteArray> subscribe(quint16 port, const QString& pattern, int waitSeconds = 1)
{
    QProcess sub;
    sub.start(QStringLiteral("mosquitto_sub"), { QStringLiteral("-h"), QStringLiteral("127.0.0.1"), QStringLiteral("-p"),
                                                 QString::number(port), QStringLiteral("-v"), QStringLiteral("-t"), pattern,
                                                 QStringLiteral("-W"), QString::number(waitSeconds) });
    sub.waitForFinished(10000 + waitSeconds * 1000);
    QMap<QString, QByteArray> messages;
    for (const QByteArray& line : sub.readAllStandardOutput().split('\n')) {
        const int space = line.indexOf(' ');
        if (space > 0)
            messages.insert(QString::fromUtf8(line.left(space)), line.mid(space + 1));
    }
    return messages;
}

bool publish(quint16 port, const QString& topic, const QByteArray& payload)
{
    return QProcess::execute(QStringLiteral("mosquitto_pub"),
                             { QStringLiteral("-h"), QStringLiteral("127.0.0.1"), QStringLiteral("-p"), QString::number(port),
                               QStringLiteral("-t"), topic, QStringLiteral("-m"), QString::fromUtf8(payload) })
           == 0;
}

QJsonObject json(const QByteArray& payload)
{
    return QJsonDocument::fromJson(payload).object();
}

// The "value" of the tag message that the broker keeps for the topic (null when none).
QJsonValue retainedValue(quint16 port, const QString& topic)
{
    return json(subscribe(port, topic, 1).value(topic)).value(QStringLiteral("value"));
}

// A few tags of different types, as the tag database makes them.
struct PanelTags
{
    PanelTags()
    {
        QVariant level = 47.5, count = 12, small = 3, on = true, text = QStringLiteral("Batch A"), setpoint = 80;
        manager.init({ new AnalogTag(QStringLiteral("tank.level"), 14, level, false, QString(), 0, 100, false, false, 0, 0),
                       new AnalogTag(QStringLiteral("tank.count"), 6, count, false, QString(), 0, 0, false, false, 0, 0),
                       new AnalogTag(QStringLiteral("tank.small"), 2, small, false, QString(), 0, 0, false, false, 0, 0),
                       new DigitalTag(QStringLiteral("tank.pump"), 1, on, false, QString()),
                       new StringTag(QStringLiteral("tank.batch"), 16, text, false, QString(), 0),
                       new AnalogTag(QStringLiteral("plc.setpoint"), 6, setpoint, false, QString(), 0, 100, true, false, 0, 0) });
    }
    Tag* tag(const char* name) const { return manager.getTag(QLatin1String(name)); }
    TagManager manager;
};

MqttSettings settingsFor(quint16 port)
{
    MqttSettings settings;
    settings.host = QStringLiteral("127.0.0.1");
    settings.port = port;
    settings.clientId = QStringLiteral("panel7");
    settings.topicPrefix = QStringLiteral("orvan/panel7");
    settings.writablePatterns = QStringList { QStringLiteral("plc.*") };
    return settings;
}

bool waitConnected(const MqttBridge& bridge, int ms = 10000)
{
    return QTest::qWaitFor([&] { return bridge.isConnected(); }, ms);
}

} // namespace

class tst_Mqtt : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void publishesEveryTagWithQualityAndTime();
    void coalescesChangesWithinAPeriod();
    void alarmEventsAsTheyHappen();
    void writesFromTheBroker_data();
    void writesFromTheBroker();
    void brokerAwayAtStartAndRestartedLosesNoLatestValue();
    void panelKilledLeavesOffline();
    void settingsThatCannotBeUsed_data();
    void settingsThatCannotBeUsed();
};

void tst_Mqtt::initTestCase()
{
    if (QStandardPaths::findExecutable(QStringLiteral("mosquitto")).isEmpty()
        && !QFileInfo::exists(QStringLiteral("/usr/sbin/mosquitto")))
        QSKIP("mosquitto is not installed (tools/setup.sh installs it)");
}

void tst_Mqtt::publishesEveryTagWithQualityAndTime()
{
    Broker broker(freePort());
    QVERIFY(broker.start());
    PanelTags tags;
    tags.tag("plc.setpoint")->setQuality(Tag::Quality::Bad);
    MqttBridge bridge(tags.manager, nullptr, settingsFor(broker.port));
    QString error;
    QVERIFY2(bridge.start(&error), qPrintable(error));
    QVERIFY(waitConnected(bridge));
    QTRY_COMPARE(subscribe(broker.port, QStringLiteral("orvan/panel7/tags/#"), 1).size(), 6);

    const QMap<QString, QByteArray> retained = subscribe(broker.port, QStringLiteral("orvan/panel7/#"), 1);
    QCOMPARE(retained.value(QStringLiteral("orvan/panel7/status")), QByteArray("online"));
    const QJsonObject level = json(retained.value(QStringLiteral("orvan/panel7/tags/tank.level")));
    QCOMPARE(level.value(QStringLiteral("value")).toDouble(), 47.5);
    QCOMPARE(level.value(QStringLiteral("quality")).toString(), QStringLiteral("good"));
    const QDateTime time = QDateTime::fromString(level.value(QStringLiteral("time")).toString(), Qt::ISODateWithMs);
    QVERIFY(time.isValid());
    QCOMPARE(time.timeSpec(), Qt::UTC);
    QVERIFY(qAbs(time.msecsTo(QDateTime::currentDateTimeUtc())) < 60000);
    // Every number type is a JSON number, 8-bit ones too.
    QVERIFY(json(retained.value(QStringLiteral("orvan/panel7/tags/tank.small"))).value(QStringLiteral("value")).isDouble());
    QCOMPARE(json(retained.value(QStringLiteral("orvan/panel7/tags/tank.count"))).value(QStringLiteral("value")).toInt(), 12);
    QCOMPARE(json(retained.value(QStringLiteral("orvan/panel7/tags/tank.pump"))).value(QStringLiteral("value")).toBool(), true);
    QCOMPARE(json(retained.value(QStringLiteral("orvan/panel7/tags/tank.batch"))).value(QStringLiteral("value")).toString(),
             QStringLiteral("Batch A"));
    QCOMPARE(json(retained.value(QStringLiteral("orvan/panel7/tags/plc.setpoint"))).value(QStringLiteral("quality")).toString(),
             QStringLiteral("bad"));

    // A change reaches the broker; a clean stop leaves "offline".
    QVERIFY(tags.tag("tank.level")->setValue(61.25));
    QTRY_COMPARE(retainedValue(broker.port, QStringLiteral("orvan/panel7/tags/tank.level")).toDouble(), 61.25);
    bridge.stop();
    QCOMPARE(subscribe(broker.port, QStringLiteral("orvan/panel7/status"), 1).value(QStringLiteral("orvan/panel7/status")),
             QByteArray("offline"));
}

void tst_Mqtt::coalescesChangesWithinAPeriod()
{
    Broker broker(freePort());
    QVERIFY(broker.start());
    PanelTags tags;
    MqttSettings settings = settingsFor(broker.port);
    settings.periodMs = 300;
    MqttBridge bridge(tags.manager, nullptr, settings);
    QString error;
    QVERIFY(bridge.start(&error));
    QVERIFY(waitConnected(bridge));
    QTest::qWait(400);

    QProcess sub;
    sub.start(QStringLiteral("mosquitto_sub"), { QStringLiteral("-h"), QStringLiteral("127.0.0.1"), QStringLiteral("-p"),
                                                 QString::number(broker.port), QStringLiteral("-t"),
                                                 QStringLiteral("orvan/panel7/tags/tank.count"), QStringLiteral("-R") });
    QVERIFY(sub.waitForStarted());
    QTest::qWait(300);
    // 40 changes in about 100 ms: the first goes out at once, the rest as one message with the
    // latest value at the period's end.
    for (int value = 1; value <= 40; ++value) {
        QVERIFY(tags.tag("tank.count")->setValue(value));
        QTest::qWait(2);
    }
    QTest::qWait(900);
    ::kill(pid_t(sub.processId()), SIGTERM);
    sub.waitForFinished();
    const QList<QByteArray> lines = sub.readAllStandardOutput().trimmed().split('\n');
    QVERIFY2(lines.size() >= 2 && lines.size() <= 3, QByteArray::number(lines.size()).constData());
    QCOMPARE(json(lines.first()).value(QStringLiteral("value")).toInt(), 1);
    QCOMPARE(json(lines.last()).value(QStringLiteral("value")).toInt(), 40);
}

void tst_Mqtt::alarmEventsAsTheyHappen()
{
    Broker broker(freePort());
    QVERIFY(broker.start());
    PanelTags tags;
    AlarmManager alarms;
    auto* summary = new AlarmSummaryGroup(nullptr);
    auto* handlers = new AlarmEventHandlerGroup;
    auto* handler = new AlarmEventHandler;
    handler->setTagname(QStringLiteral("tank.level"));
    handler->setConditionValue(QVariant(50.0f));
    handler->setConditionOperator(GreaterThan);
    handler->setAlarmDescription(QStringLiteral("Level high"));
    handler->setAlarmLevel(3);
    handlers->addAlarmEventHandler(*handler);
    summary->setAlarmEventHandlerGroup(handlers);
    alarms.addAlarmSummaryGroups(1, *summary);
    MqttBridge bridge(tags.manager, &alarms, settingsFor(broker.port));
    QString error;
    QVERIFY(bridge.start(&error));
    QVERIFY(waitConnected(bridge));

    QProcess sub;
    sub.start(QStringLiteral("mosquitto_sub"), { QStringLiteral("-h"), QStringLiteral("127.0.0.1"), QStringLiteral("-p"),
                                                 QString::number(broker.port), QStringLiteral("-C"), QStringLiteral("3"),
                                                 QStringLiteral("-t"), QStringLiteral("orvan/panel7/alarms") });
    QTest::qWait(300);
    handler->updateValue(60);
    handler->acknowledge();
    handler->updateValue(10);
    QVERIFY(sub.waitForFinished(5000));
    const QList<QByteArray> lines = sub.readAllStandardOutput().trimmed().split('\n');
    QCOMPARE(lines.size(), 3);
    QStringList events;
    for (const QByteArray& line : lines)
        events << json(line).value(QStringLiteral("event")).toString();
    QCOMPARE(events, QStringList({ QStringLiteral("raised"), QStringLiteral("acknowledged"), QStringLiteral("cleared") }));
    const QJsonObject raised = json(lines.first());
    QCOMPARE(raised.value(QStringLiteral("description")).toString(), QStringLiteral("Level high"));
    QCOMPARE(raised.value(QStringLiteral("level")).toInt(), 3);
    QCOMPARE(raised.value(QStringLiteral("tag")).toString(), QStringLiteral("tank.level"));
    QCOMPARE(raised.value(QStringLiteral("value")).toDouble(), 60.0);
}

void tst_Mqtt::writesFromTheBroker_data()
{
    QTest::addColumn<QString>("tag");
    QTest::addColumn<QByteArray>("payload");
    QTest::addColumn<QString>("result");
    QTest::addColumn<QVariant>("value");
    QTest::addRow("allowed, a number") << "plc.setpoint" << QByteArray("42") << "written" << QVariant(42);
    QTest::addRow("allowed, as an object") << "plc.setpoint" << QByteArray("{\"value\": 17}") << "written" << QVariant(17);
    QTest::addRow("not allowed") << "tank.count" << QByteArray("5") << "the tag may not be written from the broker"
                                 << QVariant(12);
    QTest::addRow("unknown tag") << "plc.nothing" << QByteArray("5") << "unknown tag" << QVariant();
    QTest::addRow("malformed payload") << "plc.setpoint" << QByteArray("{\"value\": ") << "malformed payload"
                                       << QVariant(80);
    QTest::addRow("text for a number") << "plc.setpoint" << QByteArray("\"hot\"") << "refused" << QVariant(80);
    QTest::addRow("not a number") << "plc.setpoint" << QByteArray("{\"value\": 1e999}") << "malformed payload"
                                  << QVariant(80);
}

// A write the settings allow reaches the tag and is answered "written"; anything else is
// answered with its reason and changes nothing.
void tst_Mqtt::writesFromTheBroker()
{
    QFETCH(QString, tag);
    QFETCH(QByteArray, payload);
    QFETCH(QString, result);
    QFETCH(QVariant, value);
    Broker broker(freePort());
    QVERIFY(broker.start());
    PanelTags tags;
    MqttBridge bridge(tags.manager, nullptr, settingsFor(broker.port));
    QString error;
    QVERIFY(bridge.start(&error));
    QVERIFY(waitConnected(bridge));
    QTest::qWait(200); // the write topic's subscription is in place

    QProcess resultSub;
    resultSub.start(QStringLiteral("mosquitto_sub"), { QStringLiteral("-h"), QStringLiteral("127.0.0.1"), QStringLiteral("-p"),
                                                       QString::number(broker.port), QStringLiteral("-C"), QStringLiteral("1"),
                                                       QStringLiteral("-t"), QStringLiteral("orvan/panel7/write-result/") + tag });
    QTest::qWait(300);
    QSignalSpy handled(&bridge, &MqttBridge::writeHandled);
    if (result != QLatin1String("written"))
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("MQTT write to ") + tag + QStringLiteral(" refused: ")));
    QVERIFY(publish(broker.port, QStringLiteral("orvan/panel7/write/") + tag, payload));
    QVERIFY(handled.wait(5000));
    QVERIFY2(handled.first().at(1).toString().startsWith(result), qPrintable(handled.first().at(1).toString()));
    QVERIFY(resultSub.waitForFinished(5000));
    const QJsonObject answer = json(resultSub.readAllStandardOutput().trimmed());
    if (result == QLatin1String("written")) {
        QCOMPARE(answer.value(QStringLiteral("result")).toString(), QStringLiteral("written"));
    } else {
        QCOMPARE(answer.value(QStringLiteral("result")).toString(), QStringLiteral("refused"));
        QVERIFY(answer.value(QStringLiteral("reason")).toString().startsWith(result));
    }
    if (Tag* written = tags.manager.getTag(tag))
        QCOMPARE(written->getValue().toInt(), value.toInt());
}

void tst_Mqtt::brokerAwayAtStartAndRestartedLosesNoLatestValue()
{
    const quint16 port = freePort();
    PanelTags tags;
    MqttBridge bridge(tags.manager, nullptr, settingsFor(port));
    QString error;
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("MQTT broker 127.0.0.1 not reached")));
    QVERIFY2(bridge.start(&error), qPrintable(error));
    // Changes while nobody listens: only the latest counts.
    for (int value = 1; value <= 5; ++value)
        QVERIFY(tags.tag("tank.count")->setValue(value * 100));
    QTest::qWait(300);
    QVERIFY(!bridge.isConnected());
    {
        Broker broker(port);
        QVERIFY(broker.start());
        QVERIFY(waitConnected(bridge, 40000));
        QTRY_COMPARE(retainedValue(port, QStringLiteral("orvan/panel7/tags/tank.count")).toInt(), 500);
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("MQTT broker 127.0.0.1 lost")));
    }
    // A broker restarted without its retained messages gets every latest value again.
    QTRY_VERIFY(!bridge.isConnected());
    QVERIFY(tags.tag("tank.count")->setValue(777));
    Broker restarted(port);
    QVERIFY(restarted.start());
    QVERIFY(waitConnected(bridge, 40000));
    QTRY_COMPARE(subscribe(port, QStringLiteral("orvan/panel7/tags/#"), 1).size(), 6);
    QCOMPARE(retainedValue(port, QStringLiteral("orvan/panel7/tags/tank.count")).toInt(),
             777);
}

// The broker says "offline" for a panel that went without a word (its last will).
void tst_Mqtt::panelKilledLeavesOffline()
{
    Broker broker(freePort());
    QVERIFY(broker.start());
    QProcess panel;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    panel.setProcessEnvironment(environment);
    panel.start(QStringLiteral(ORVAN_HMI_PATH),
                { QStringLiteral("--mqtt"), QStringLiteral("mqtt://127.0.0.1:%1").arg(broker.port),
                  QStringLiteral("--panel-id"), QStringLiteral("line7"), QStringLiteral(ORVAN_FIXTURES "/projects/minimal") });
    QVERIFY(panel.waitForStarted());
    // The topics are the panel id's.
    const QString status = QStringLiteral("orvan/line7/status");
    QTRY_COMPARE_WITH_TIMEOUT(subscribe(broker.port, status, 1).value(status), QByteArray("online"), 20000);
    panel.kill();
    panel.waitForFinished();
    QTRY_COMPARE_WITH_TIMEOUT(subscribe(broker.port, status, 1).value(status), QByteArray("offline"), 10000);
}

void tst_Mqtt::settingsThatCannotBeUsed_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<QByteArray>("settings");
    QTest::addColumn<bool>("openPasswordFile");
    QTest::addColumn<QString>("reason");
    QTest::addRow("not a broker URL") << "http://host" << QByteArray() << false << "--mqtt wants mqtt://HOST";
    QTest::addRow("password in the URL") << "mqtt://user:secret@host" << QByteArray() << false << "--mqtt takes no user name";
    QTest::addRow("QoS out of range") << "mqtt://127.0.0.1" << QByteArray("[mqtt]\nqos=3\n") << false << "qos in";
    QTest::addRow("wildcard prefix") << "mqtt://127.0.0.1" << QByteArray("[mqtt]\ntopic_prefix=plant/#\n") << false
                                     << "topic_prefix in";
    QTest::addRow("password file others can read") << "mqtt://127.0.0.1" << QByteArray("[mqtt]\nusername=panel\n") << true
                                                   << "password_file in";
}

// A broker URL or settings file that cannot be used is a usage error, before anything loads.
void tst_Mqtt::settingsThatCannotBeUsed()
{
    QFETCH(QString, url);
    QFETCH(QByteArray, settings);
    QFETCH(bool, openPasswordFile);
    QFETCH(QString, reason);
    QTemporaryDir dir;
    QStringList arguments { QStringLiteral("--mqtt"), url };
    if (!settings.isEmpty()) {
        const QString passwordFile = dir.filePath(QStringLiteral("password"));
        if (openPasswordFile) {
            QFile password(passwordFile);
            QVERIFY(password.open(QIODevice::WriteOnly));
            password.write("secret\n");
            password.close();
            QVERIFY(password.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther));
            settings += "password_file=" + passwordFile.toUtf8() + '\n';
        }
        QFile file(dir.filePath(QStringLiteral("mqtt.ini")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(settings);
        file.close();
        arguments << QStringLiteral("--mqtt-settings") << file.fileName();
    }
    const PanelRun run = runPanel(arguments << QStringLiteral("--check") << QStringLiteral(ORVAN_FIXTURES "/projects/minimal"));
    QCOMPARE(run.exitCode, 2);
    QVERIFY2(run.err.startsWith("orvan-hmi: " + reason.toUtf8()), run.err.constData());
    QVERIFY(!run.err.contains("secret"));
}

QTEST_MAIN(tst_Mqtt)
#include "tst_mqtt.moc"
