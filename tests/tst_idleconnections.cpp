// The panel's servers under a flood of idle connections on loopback (20,000 at once, or as many
// as the descriptor limit allows): the caps refuse the excess, while the polling of a pymodbus
// PLC, a reconnect to it after a restart, and a probe read through each server keep working.

#include "ModbusPeers.h"

#include "devices/ConnectionGuard.h"
#include "devices/IODeviceConfiguration.h"
#include "devices/IODeviceManager.h"
#include "devices/gpcomm/GPCommServerDevice.h"
#include "devices/modbus/ModbusClientDevice.h"
#include "devices/modbus/ModbusServerDevice.h"
#include "tags/AnalogTag.h"
#include "tags/Subscription.h"
#include "tags/TagDataType.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTcpSocket>
#include <QtTest>

#include <memory>

using namespace orvan;

namespace {

constexpr int IdleConnections = 20000;

// The clients of tests/idle_connections.py, in a process of their own, with its last report.
class IdleClients
{
public:
    IdleClients(int count, const QList<quint16>& ports)
    {
        QStringList portList;
        for (quint16 port : ports)
            portList.append(QString::number(port));
        process.start(QStringLiteral("/usr/bin/python3"),
                      { QStringLiteral(ORVAN_SOURCE_DIR "/tests/idle_connections.py"), QString::number(count),
                        portList.join(QLatin1Char(',')) });
        QObject::connect(&process, &QProcess::readyReadStandardOutput, [this] {
            while (process.canReadLine())
                last = QJsonDocument::fromJson(process.readLine()).object();
        });
    }
    ~IdleClients()
    {
        process.closeWriteChannel();
        if (!process.waitForFinished(5000))
            process.kill();
        process.waitForFinished(3000);
    }
    int value(const char* key) const { return last.value(QLatin1String(key)).toInt(); }
    bool done() const { return last.value(QLatin1String("done")).toBool(); }

    QProcess process;
    QJsonObject last;
};

// One read of the tag server over a fresh connection from 127.0.0.2: the answer, or an empty
// object when none came.
QJsonObject probeTagServer(quint16 port, const QString& address)
{
    QTcpSocket socket;
    socket.bind(QHostAddress(QStringLiteral("127.0.0.2")));
    socket.connectToHost(QHostAddress::LocalHost, port);
    if (!socket.waitForConnected(3000))
        return {};
    socket.write(QJsonDocument(QJsonObject { { QStringLiteral("read"), QJsonArray { address } } }).toJson(QJsonDocument::Compact) + '\n');
    if (!QTest::qWaitFor([&socket] { return socket.canReadLine() || socket.state() != QAbstractSocket::ConnectedState; }, 5000))
        return {};
    return QJsonDocument::fromJson(socket.readLine()).object();
}

int openDescriptors()
{
    return int(QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::System).size());
}

} // namespace

class tst_IdleConnections : public QObject
{
    Q_OBJECT

private slots:
    void pollingAndProbesOutlastAFlood();
};

void tst_IdleConnections::pollingAndProbesOutlastAFlood()
{
    const quint16 plcPort = freeTcpPort();
    auto plc = startTcpPeer(plcPort, 1, QJsonObject { { QStringLiteral("hr"), QJsonObject { { QStringLiteral("0"), QJsonArray { 11 } } } } });
    QVERIFY(tcpPortAnswers(plcPort));

    IODeviceManager manager;
    ModbusClientDevice* plcDevice = tcpPlcDevice(manager, QStringLiteral("plc"), plcPort, 100);
    QVERIFY(plcDevice);
    QVariant zero(0);
    AnalogTag level(QStringLiteral("plc.level"), TagDataType::UInt16, zero, false, QStringLiteral("400001"), 0, 0, false, false, 0, 0);
    Subscription shown(level.getName(), nullptr);
    level.addSubscription(shown);
    level.setDevice(plcDevice);

    IODeviceConfiguration tagServerConfiguration(QStringLiteral("gpcommserver"));
    tagServerConfiguration.setParameter(QStringLiteral("Name"), QStringLiteral("tags"));
    tagServerConfiguration.setParameter(QStringLiteral("PortNumber"), QStringLiteral("0"));
    tagServerConfiguration.setParameter(QStringLiteral("ProtocolType"), QStringLiteral("json"));
    GPCommServerDevice tagServer(QStringLiteral("gpcommserver"), tagServerConfiguration);
    QVERIFY(tagServer.bindTag(QStringLiteral("level"), &level));
    IODeviceConfiguration modbusConfiguration(QStringLiteral("modbustcpserver"));
    modbusConfiguration.setParameter(QStringLiteral("Name"), QStringLiteral("modbus"));
    modbusConfiguration.setParameter(QStringLiteral("PortNumber"), QStringLiteral("0"));
    ModbusServerDevice modbusServer(QStringLiteral("modbustcpserver"), modbusConfiguration);
    QVERIFY(modbusServer.bindTag(QStringLiteral("400001"), &level));

    tagServer.start();
    modbusServer.start();
    plcDevice->start();
    const auto stopDevices = qScopeGuard([&] {
        plcDevice->stop();
        tagServer.stop();
        modbusServer.stop();
    });
    QVERIFY(tagServer.serverPort() != 0 && modbusServer.serverPort() != 0);
    QTRY_COMPARE_WITH_TIMEOUT(level.getValue().toInt(), 11, 10000);

    // The refusals are logged once every 10 s per server.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^Server tags refuses a connection")));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^Server modbus refuses a connection")));
    const int descriptorsBefore = openDescriptors();
    QElapsedTimer clock;
    clock.start();
    IdleClients flood(IdleConnections, { tagServer.serverPort(), modbusServer.serverPort() });
    QTRY_VERIFY_WITH_TIMEOUT(flood.done(), 60000);
    const int limit = flood.value("limit");
    qInfo("%d idle connections in %lld ms, %d connected, %d closed by the servers", flood.value("tried"), clock.elapsed(),
          flood.value("connected"), flood.value("closed"));
    if (limit < IdleConnections)
        qInfo("The clients' hard descriptor limit allows only %d connections", limit);

    // The caps hold: each server keeps at most its connection limit, so the panel holds few
    // descriptors more than before; the rest were closed (those the kernel could not queue
    // for accepting stay half open on the clients' side only).
    const int cap = ConnectionLimits().maxConnections;
    QVERIFY(tagServer.sessionCount() <= cap);
    QVERIFY(modbusServer.sessionCount() <= cap);
    QVERIFY2(openDescriptors() <= descriptorsBefore + 2 * cap + 16, QByteArray::number(openDescriptors()).constData());
    QVERIFY(flood.value("closed") >= limit / 2);

    // Polling goes on: a change in the PLC reaches the tag.
    QCOMPARE(peerRequest(QStringLiteral("tcp"), QString::number(plcPort), 1, { QStringLiteral("write-hr"), QStringLiteral("0"), QStringLiteral("4242") })
                 .value(QStringLiteral("values")).toArray(),
             QJsonArray());
    QTRY_COMPARE_WITH_TIMEOUT(level.getValue().toInt(), 4242, 5000);

    // Probes get in once the idle ones have been silent long enough to make room.
    QTest::qWait(ConnectionLimits().evictAfterMs + 500);
    const QJsonObject probe = probeTagServer(tagServer.serverPort(), QStringLiteral("level"));
    QCOMPARE(probe.value(QStringLiteral("values")).toObject().value(QStringLiteral("level")).toInt(), 4242);
    QCOMPARE(probe.value(QStringLiteral("quality")).toObject().value(QStringLiteral("level")).toString(), QStringLiteral("good"));
    QCOMPARE(peerRequest(QStringLiteral("tcp"), QString::number(modbusServer.serverPort()), 1, { QStringLiteral("read-hr"), QStringLiteral("0"), QStringLiteral("1") })
                 .value(QStringLiteral("values")).toArray().toVariantList(),
             (QVariantList { 4242 }));

    // A restarted PLC is reconnected while the flood holds its connections.
    plc->stop();
    QTRY_VERIFY_WITH_TIMEOUT(plcDevice->errorCode() != 0, 10000);
    plc = startTcpPeer(plcPort, 1, QJsonObject { { QStringLiteral("hr"), QJsonObject { { QStringLiteral("0"), QJsonArray { 77 } } } } });
    QTRY_COMPARE_WITH_TIMEOUT(level.getValue().toInt(), 77, 20000);
    QCOMPARE(plcDevice->errorCode(), 0);
}

QTEST_GUILESS_MAIN(tst_IdleConnections)
#include "tst_idleconnections.moc"
