/*
 * Listens on one TCP or WebSocket port and wraps each accepted socket in a GPCommSession, which
 * handles the messages and calls back for token checks and tag lookup. start() reads the port and
 * creates the one listener that the protocol needs; stop() deletes the sessions and the listener,
 * after which start() can run again. Sessions leave the list through their finished signal.
 * Failures to start show in the device's error code, as start() returns nothing.
 */
#include "devices/gpcomm/GPCommServerDevice.h"

#include "devices/DeviceError.h"
#include "devices/gpcomm/GPCommSession.h"

#include <QCryptographicHash>
#include <QDebug>
#include <QTcpServer>
#include <QTcpSocket>
#include <QWebSocket>
#include <QWebSocketServer>

#include <algorithm>

namespace orvan {

namespace {

GPCommServerDevice::Protocol protocolOf(const QString& text)
{
    const QString name = text.trimmed().toLower();
    if (name == QLatin1String("json"))
        return GPCommServerDevice::Protocol::Json;
    if (name == QLatin1String("websocket"))
        return GPCommServerDevice::Protocol::WebSocket;
    return GPCommServerDevice::Protocol::Unknown;
}

} // namespace

GPCommServerDevice::GPCommServerDevice(const QString& deviceType, const IODeviceConfiguration& configuration,
                                       QObject* parent)
    : ServerDevice(deviceType, configuration, parent)
    , protocol(protocolOf(configuration.parameter(QStringLiteral("ProtocolType"))))
{
    if (protocol == Protocol::Unknown)
        qWarning().noquote() << "Server channel" << getName() << "has the protocol type"
                             << configuration.parameter(QStringLiteral("ProtocolType"))
                             << "which is neither json nor websocket; it does not serve";
}

GPCommServerDevice::~GPCommServerDevice()
{
    // Sessions and listener go while the members of this class still exist; QObject would delete
    // its children only after them.
    stop();
}

bool GPCommServerDevice::isGPCommServerType(const QString& deviceType)
{
    return deviceType == QLatin1String("gpcommserver");
}

quint16 GPCommServerDevice::serverPort() const
{
    // A listener whose listen() failed still exists, so its presence alone does not prove an open
    // port.
    if (tcpServer && tcpServer->isListening())
        return tcpServer->serverPort();
    if (webSocketServer && webSocketServer->isListening())
        return webSocketServer->serverPort();
    return 0;
}

void GPCommServerDevice::start()
{
    // A listener left by a failed listen() counts as well: stop() has to come before another
    // attempt.
    if (tcpServer || webSocketServer)
        return;
    bool ok = false;
    // Port 0 passes and lets the system choose a free port, which serverPort() then reports;
    // "70000", an empty text or letters do not pass.
    const uint port = parameter(QStringLiteral("PortNumber")).trimmed().toUInt(&ok);
    if (!ok || port > 65535) {
        listenFailed(QStringLiteral("its port \"%1\" is not a port number").arg(parameter(QStringLiteral("PortNumber"))));
        // Replaces the ListenFailed that listenFailed() has just set, since the cause is the
        // configuration.
        setErrorCode(DeviceError::Configuration);
        return;
    }
    switch (protocol) {
    case Protocol::Json:
        tcpServer = new QTcpServer(this);
        connect(tcpServer, &QTcpServer::newConnection, this, [this] {
            // One signal can stand for several waiting connections, so they are taken until none
            // is left.
            while (QTcpSocket* socket = tcpServer->nextPendingConnection())
                addSession(new GPCommSession(*this, socket));
        });
        if (!tcpServer->listen(listenAddress, quint16(port)))
            listenFailed(tcpServer->errorString());
        break;
    case Protocol::WebSocket:
        webSocketServer = new QWebSocketServer(getName(), QWebSocketServer::NonSecureMode, this);
        connect(webSocketServer, &QWebSocketServer::newConnection, this, [this] {
            while (QWebSocket* socket = webSocketServer->nextPendingConnection())
                addSession(new GPCommSession(*this, socket));
        });
        if (!webSocketServer->listen(listenAddress, quint16(port)))
            listenFailed(webSocketServer->errorString());
        break;
    case Protocol::Unknown:
        setErrorCode(DeviceError::Configuration);
        return;
    }
    // After a failed listen() the port is 0, so the error code set by listenFailed() stays.
    if (serverPort() != 0)
        setErrorCode(DeviceError::None);
}

bool GPCommServerDevice::listenFailed(const QString& reason)
{
    qWarning().noquote() << "Server channel" << getName() << "cannot listen on" << listenAddress.toString() << "port"
                         << parameter(QStringLiteral("PortNumber")) << ":" << reason;
    setErrorCode(DeviceError::ListenFailed);
    return false;
}

void GPCommServerDevice::stop()
{
    // The loop runs over a copy, so a change to the member list during a deletion cannot disturb
    // it.
    const auto open = sessions;
    sessions.clear();
    for (const QPointer<GPCommSession>& session : open)
        delete session.data();
    delete tcpServer;
    tcpServer = nullptr;
    delete webSocketServer;
    webSocketServer = nullptr;
}

bool GPCommServerDevice::acceptsToken(const QByteArray& token) const
{
    // Without a configured token nobody may write; otherwise an empty token from a client would
    // match.
    if (accessToken.isEmpty())
        return false;
    // Digests of equal length, compared without an early exit.
    const QByteArray expected = QCryptographicHash::hash(accessToken, QCryptographicHash::Sha256);
    const QByteArray given = QCryptographicHash::hash(token, QCryptographicHash::Sha256);
    // Gathers the differing bits of all bytes: 0x5A against 0x5B leaves 1, which later equal bytes
    // cannot clear.
    unsigned char difference = 0;
    for (int i = 0; i < expected.size(); ++i)
        difference |= static_cast<unsigned char>(expected.at(i) ^ given.at(i));
    return difference == 0;
}

int GPCommServerDevice::sessionCount() const
{
    // A guarded pointer turns null when its session is deleted, and such entries do not count.
    return int(std::count_if(sessions.cbegin(), sessions.cend(), [](const QPointer<GPCommSession>& s) { return !s.isNull(); }));
}

qint64 GPCommServerDevice::largestBacklog() const
{
    qint64 largest = 0;
    for (const QPointer<GPCommSession>& session : sessions) {
        if (session)
            largest = std::max(largest, session->backlog());
    }
    return largest;
}

void GPCommServerDevice::addSession(GPCommSession* session)
{
    session->setParent(this);
    sessions.append(session);
    connect(session, &GPCommSession::finished, this, [this, session] {
        sessions.removeAll(session);
        // The signal comes from the session or its socket, whose code is still running, so
        // deletion waits for the event loop.
        session->deleteLater();
    });
}

} // namespace orvan
