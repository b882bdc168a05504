#pragma once

#include <QElapsedTimer>
#include <QHash>
#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QPair>
#include <QTimer>

#include <functional>

class QTcpServer;
class QTcpSocket;

namespace orvan {

// What a server of the panel allows its peers. The defaults keep a flood of connections
// from using up the descriptors that the links to the PLCs need.
struct ConnectionLimits
{
    int maxConnections = 256;   // at once, all peers together
    int maxPerPeer = 32;        // at once, from one address
    int idleTimeoutMs = 60000;  // a connection that sends nothing for this long is closed
    int readTimeoutMs = 10000;  // a message begun must be complete within this
    // When a limit is reached, the connection silent longest makes room for a new one, if it
    // has been silent at least this long; otherwise the new one is refused.
    int evictAfterMs = 2000;
};

// Admits the connections of one server and keeps them within its limits: peers outside the
// allow list are refused, the connection counts are capped in total and per peer address,
// and silent or half-sent connections are closed. Lives on the thread of the sockets it
// watches.
class ConnectionGuard : public QObject
{
    Q_OBJECT

public:
    using Subnet = QPair<QHostAddress, int>;

    explicit ConnectionGuard(const QString& serverName, QObject* parent = nullptr);
    ~ConnectionGuard() override;

    // An empty list allows every peer.
    void setAllowedPeers(const QList<Subnet>& subnets) { allowed = subnets; }
    void setLimits(const ConnectionLimits& limits);
    const ConnectionLimits& getLimits() const { return limits; }

    // Takes a socket just accepted: watches it and returns true, or closes it and returns
    // false when its peer is not allowed or no room can be made.
    bool admit(QTcpSocket* socket);
    // Admits every connection the server accepts and hands the admitted ones on.
    void guard(QTcpServer* server, const std::function<void(QTcpSocket*)>& admitted);
    // The server tells where the peer is in its message: begun (some bytes of it have come)
    // or complete. Activity itself is seen on the socket.
    void setMessageBegun(QTcpSocket* socket, bool begun);

    int connectionCount() const { return int(peers.size()); }
    quint64 refusedCount() const { return refused; }

    // ADDRESS[/PREFIX] entries separated by commas; false with the reason for a bad entry.
    static bool parseAllowList(const QString& text, QList<Subnet>& subnets, QString& error);
    // Whether the address is one of the subnets (IPv4 peers seen as IPv6-mapped included).
    static bool isAllowed(const QHostAddress& address, const QList<Subnet>& subnets);
    // The soft limit of open descriptors, raised to the hard limit where allowed, less those
    // kept for everything but the servers (device links, files, databases): the most
    // connections all servers together may hold.
    static int descriptorBudget();

private:
    struct Peer
    {
        QHostAddress address;
        qint64 lastActivity = 0;
        qint64 messageBegun = -1; // when the message under way began, or -1
    };

    bool makeRoom(const QHostAddress* sameAddress);
    void refuse(QTcpSocket* socket, const QString& reason);
    void forget(QTcpSocket* socket);
    void sweep();
    int countFrom(const QHostAddress& address) const;

    const QString serverName;
    ConnectionLimits limits;
    QList<Subnet> allowed;
    QHash<QTcpSocket*, Peer> peers;
    QElapsedTimer clock;
    QTimer sweepTimer;
    quint64 refused = 0;
    qint64 lastRefusalLog = -1;
};

} // namespace orvan
