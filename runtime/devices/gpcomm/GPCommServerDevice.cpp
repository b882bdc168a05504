/*
 * Opens and closes the tag server and checks its access token. start() validates the port and
 * protocol on the calling thread, then has listen() build the TCP server, its guard and, for
 * WebSocket, the handshake server on the server thread; admitted connections become sessions held
 * by the base class. stop() tears this down again, as does a start that fails to listen. The
 * outcome of a start shows in the error code and in serverPort().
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
    // Case and surrounding blanks do not count, so " JSON " is Json; other text, an empty one
    // included, is Unknown.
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
    // Not left to the base destructor: the sessions use the token and the work budget, which are
    // destroyed before that runs.
    stop();
}

bool GPCommServerDevice::isGPCommServerType(const QString& deviceType)
{
    return deviceType == QLatin1String("gpcommserver");
}

quint16 GPCommServerDevice::serverPort() const
{
    return listeningPort;
}

void GPCommServerDevice::start()
{
    if (isServing())
        return;
    bool ok = false;
    const uint port = parameter(QStringLiteral("PortNumber")).trimmed().toUInt(&ok);
    // 0 passes and lets the system pick the port; "70000" and text that is no number, such as an
    // empty one, do not.
    if (!ok || port > 65535) {
        listenFailed(QStringLiteral("its port \"%1\" is not a port number").arg(parameter(QStringLiteral("PortNumber"))));
        // Set after listenFailed(), which has put ListenFailed there.
        setErrorCode(DeviceError::Configuration);
        return;
    }
    if (protocol == Protocol::Unknown) {
        setErrorCode(DeviceError::Configuration);
        return;
    }
    QString failure;
    // startServing() waits for listen(), so the local `failure` can be filled in by reference from
    // the server thread.
    const bool listening = startServing([this, port, &failure](QObject* host) { return listen(host, quint16(port), failure); });
    if (!listening) {
        // Needed after a failure too: it frees the half-built listener and the share of the server
        // thread, without which the next start() would return at once as already serving.
        stopServing();
        listenFailed(failure);
        return;
    }
    setErrorCode(DeviceError::None);
}

// On the server thread: connections of both protocols come through one guarded TCP server; a
// WebSocket server without a socket of its own takes each admitted one through its handshake.
bool GPCommServerDevice::listen(QObject* host, quint16 port, QString& failure)
{
    auto* tcpServer = new QTcpServer(host);
    ConnectionGuard* guard = newGuard(tcpServer);
    if (protocol == Protocol::WebSocket) {
        auto* webSocketServer = new QWebSocketServer(getName(), QWebSocketServer::NonSecureMode, host);
        webSocketServer->setHandshakeTimeout(std::chrono::milliseconds(guard->getLimits().readTimeoutMs));
        connect(webSocketServer, &QWebSocketServer::newConnection, host, [this, webSocketServer] {
            while (QWebSocket* socket = webSocketServer->nextPendingConnection())
                adoptSession(new GPCommSession(*this, socket));
        });
        guard->guard(tcpServer, [webSocketServer](QTcpSocket* socket) { webSocketServer->handleConnection(socket); });
    } else {
        guard->guard(tcpServer, [this, guard](QTcpSocket* socket) { adoptSession(new GPCommSession(*this, socket, guard)); });
    }
    if (!tcpServer->listen(getListenAddress(), port)) {
        failure = tcpServer->errorString();
        return false;
    }
    // Asked of the socket, since for port 0 only it knows the number.
    listeningPort = tcpServer->serverPort();
    return true;
}

bool GPCommServerDevice::listenFailed(const QString& reason)
{
    qWarning().noquote() << "Server channel" << getName() << "cannot listen on" << getListenAddress().toString() << "port"
                         << parameter(QStringLiteral("PortNumber")) << ":" << reason;
    setErrorCode(DeviceError::ListenFailed);
    return false;
}

void GPCommServerDevice::stop()
{
    stopServing();
    listeningPort = 0;
}

bool GPCommServerDevice::acceptsToken(const QByteArray& token) const
{
    // Without a configured token nothing matches, not even an empty one.
    if (accessToken.isEmpty())
        return false;
    // Digests of equal length, compared without an early exit.
    const QByteArray expected = QCryptographicHash::hash(accessToken, QCryptographicHash::Sha256);
    const QByteArray given = QCryptographicHash::hash(token, QCryptographicHash::Sha256);
    // Differing bits pile up here, e.g. 0x41 ^ 0x43 leaves 0x02, and no later byte can clear them.
    unsigned char difference = 0;
    for (int i = 0; i < expected.size(); ++i)
        difference |= static_cast<unsigned char>(expected.at(i) ^ given.at(i));
    return difference == 0;
}

qint64 GPCommServerDevice::largestBacklog() const
{
    qint64 largest = 0;
    onServerThread([this, &largest] {
        // This class adopts only GPCommSessions, which makes the cast valid; when not serving, the
        // result stays 0.
        for (QObject* session : openSessions())
            largest = std::max(largest, static_cast<GPCommSession*>(session)->backlog());
    });
    return largest;
}

} // namespace orvan
