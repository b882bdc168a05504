#pragma once

#include "devices/RateBucket.h"
#include "devices/ServerDevice.h"

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QPointer>

namespace orvan {

class ConnectionGuard;
class GPCommSession;

// The panel's own tag server ("gpcommserver"): other programs read, subscribe to and write the
// bound tags, each known by the address text of its binding. "ProtocolType" "json" serves
// newline-delimited JSON messages over TCP, "websocket" the same messages over WebSocket, on
// "PortNumber". It listens on the loopback address unless the application names another,
// within the connection limits of its guard, and writes are accepted only from a client that
// has sent the access token. Its clients are served on the server thread.
class GPCommServerDevice : public ServerDevice
{
    Q_OBJECT

public:
    enum class Protocol { Unknown, Json, WebSocket };

    GPCommServerDevice(const QString& deviceType, const IODeviceConfiguration& configuration,
                       QObject* parent = nullptr);
    ~GPCommServerDevice() override;

    static bool isGPCommServerType(const QString& deviceType);

    // Before start(): the token that allows writes (none: no writes).
    void setAccessToken(const QByteArray& token) { accessToken = token; }
    Protocol getProtocol() const { return protocol; }
    // The port it listens on (the configured one, or the one given for port 0); 0 when not.
    quint16 serverPort() const;

    void start() override;
    void stop() override;

    // Whether the token is the access token, compared in constant time.
    bool acceptsToken(const QByteArray& token) const;
    // The most output any client has waiting to be sent, in bytes. Waits for the server thread.
    qint64 largestBacklog() const;
    // Addresses a second that all clients together may have read or written, so that many
    // clients cannot take the server thread from the others. Used on the server thread.
    static constexpr int AddressesPerSecond = 20000;
    RateBucket& workBudget() { return work; }

private:
    bool listen(QObject* host, quint16 port, QString& failure);
    bool listenFailed(const QString& reason);

    const Protocol protocol;
    QByteArray accessToken;
    quint16 listeningPort = 0;
    RateBucket work { AddressesPerSecond };
};

} // namespace orvan
