#pragma once

#include "devices/IODeviceConfiguration.h"
#include "devices/IODeviceManager.h"
#include "devices/modbus/ModbusClientDevice.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

// Real Modbus peers of the device tests, on loopback or on pseudo-terminals, each ended by
// its process when the object goes.

inline QString modbusPeerScript()
{
    return QStringLiteral(ORVAN_SOURCE_DIR "/tests/modbus/modbus_peer.py");
}

// A TCP port on 127.0.0.1 that nothing listens on just now. It lies below the ephemeral
// range, so that a client connecting while the peer is down cannot connect to itself and
// hold the port the peer restarts on.
inline quint16 freeTcpPort()
{
    static quint16 next = quint16(20000 + (QCoreApplication::applicationPid() % 500) * 20);
    for (int attempt = 0; attempt < 2000; ++attempt) {
        const quint16 port = next++;
        if (next >= 32000)
            next = 20000;
        QTcpServer probe;
        if (probe.listen(QHostAddress::LocalHost, port))
            return port;
    }
    return 0;
}

inline bool tcpPortAnswers(quint16 port)
{
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, port);
    return socket.waitForConnected(200);
}

// A process that the test starts and kills by its pid. It runs through
// tests/modbus/bound_to_parent.py, so that it also ends when the test dies first.
class PeerProcess
{
public:
    PeerProcess(const QString& program, const QStringList& arguments)
    {
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process.start(QStringLiteral("/usr/bin/python3"),
                      QStringList { QStringLiteral(ORVAN_SOURCE_DIR "/tests/modbus/bound_to_parent.py"), program } + arguments);
    }
    ~PeerProcess() { stop(); }

    bool isRunning() const { return process.state() != QProcess::NotRunning; }
    void stop()
    {
        if (process.state() == QProcess::NotRunning)
            return;
        process.kill();
        process.waitForFinished(3000);
    }
    QProcess& get() { return process; }

private:
    QProcess process;
};

// The pymodbus server of modbus_peer.py on 127.0.0.1:port, ready once it answers.
inline std::unique_ptr<PeerProcess> startTcpPeer(quint16 port, int unit, const QJsonObject& initial)
{
    auto peer = std::make_unique<PeerProcess>(
        QStringLiteral("/usr/bin/python3"),
        QStringList { modbusPeerScript(), QStringLiteral("server"), QStringLiteral("tcp"),
                      QString::number(port), QString::number(unit),
                      QString::fromUtf8(QJsonDocument(initial).toJson(QJsonDocument::Compact)) });
    QElapsedTimer clock;
    clock.start();
    while (peer->isRunning() && !tcpPortAnswers(port) && clock.elapsed() < 15000)
        QTest::qWait(100);
    return peer;
}

// The panel's Modbus TCP device for a station on 127.0.0.1:port, polled every pollMs.
inline orvan::ModbusClientDevice* tcpPlcDevice(orvan::IODeviceManager& devices, const QString& name, quint16 port, int pollMs = 50)
{
    orvan::IODeviceConfiguration* configuration = devices.getFactory().createConfiguration(QStringLiteral("modbustcp"));
    configuration->setParameter(QStringLiteral("Name"), name);
    configuration->setParameter(QStringLiteral("TargetIp"), QStringLiteral("127.0.0.1"));
    configuration->setParameter(QStringLiteral("PortNumber"), QString::number(port));
    configuration->setParameter(QStringLiteral("PollPeriod"), QString::number(pollMs));
    configuration->setParameter(QStringLiteral("WaitTime"), QStringLiteral("0.5"));
    return qobject_cast<orvan::ModbusClientDevice*>(devices.getFactory().createDevice(QStringLiteral("modbustcp"), configuration));
}

// Runs a program to its end while the event loop goes on (a server under test answers on
// it); its standard output, or a null array when it did not end in time.
inline QByteArray runToEnd(const QString& program, const QStringList& arguments, int timeout = 20000)
{
    QProcess process;
    process.start(program, arguments);
    if (!QTest::qWaitFor([&process] { return process.state() == QProcess::NotRunning; }, timeout)) {
        process.kill();
        process.waitForFinished();
        return QByteArray();
    }
    return process.readAllStandardOutput();
}

// One request of modbus_peer.py as client; its JSON answer.
inline QJsonObject peerRequest(const QString& kind, const QString& where, int unit, const QStringList& operation)
{
    const QByteArray out = runToEnd(QStringLiteral("/usr/bin/python3"),
                                    QStringList { modbusPeerScript(), QStringLiteral("client"), kind, where,
                                                  QString::number(unit) } + operation);
    if (out.isNull())
        return { { QStringLiteral("error"), QStringLiteral("timed out") } };
    return QJsonDocument::fromJson(out).object();
}

// Two connected pseudo-terminals made by socat, named by links in a temporary directory.
class PtyPair
{
public:
    PtyPair()
        : socat(QStringLiteral("/usr/bin/socat"),
                { QStringLiteral("pty,raw,echo=0,link=") + dir.filePath(QStringLiteral("a")),
                  QStringLiteral("pty,raw,echo=0,link=") + dir.filePath(QStringLiteral("b")) })
    {
        QElapsedTimer clock;
        clock.start();
        while (socat.isRunning() && !(QFile::exists(first()) && QFile::exists(second())) && clock.elapsed() < 10000)
            QTest::qWait(50);
    }
    bool isReady() const { return QFile::exists(first()) && QFile::exists(second()); }
    QString first() const { return dir.filePath(QStringLiteral("a")); }
    QString second() const { return dir.filePath(QStringLiteral("b")); }

private:
    QTemporaryDir dir;
    PeerProcess socat;
};

// The pymodbus RTU server of modbus_peer.py on a serial device, for the given units.
inline std::unique_ptr<PeerProcess> startRtuPeer(const QString& device, const QString& units, const QJsonObject& initial)
{
    return std::make_unique<PeerProcess>(
        QStringLiteral("/usr/bin/python3"),
        QStringList { modbusPeerScript(), QStringLiteral("server"), QStringLiteral("rtu"), device, units,
                      QString::fromUtf8(QJsonDocument(initial).toJson(QJsonDocument::Compact)) });
}
