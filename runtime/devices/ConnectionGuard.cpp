/*
 * Tracks the accepted sockets of one server in a hash and closes those that break its limits.
 * admit() enters a socket, its signals and setMessageBegun() keep its times current, and forget()
 * takes it out again, whether it closed by itself, was swept or had to make room. All times are
 * milliseconds of one elapsed-time clock. Tracked sockets are also counted over all guards of the
 * process, so several servers share one descriptor budget.
 */
#include "devices/ConnectionGuard.h"

#include "logging/RuntimeLogging.h"

#include <QTcpServer>
#include <QTcpSocket>

#include <sys/resource.h>

#include <atomic>

namespace orvan {

namespace {

// Descriptors kept for everything but server connections: device links, serial lines,
// files, databases, the display.
constexpr int ReservedDescriptors = 256;
constexpr int RefusalLogIntervalMs = 10000;

// Server connections of the whole process, against descriptorBudget().
std::atomic<int> processConnections { 0 };

QHostAddress plainAddress(const QHostAddress& address)
{
    bool isV4 = false;
    const quint32 v4 = address.toIPv4Address(&isV4);
    return isV4 ? QHostAddress(v4) : address;
}

} // namespace

ConnectionGuard::ConnectionGuard(const QString& serverName, QObject* parent)
    : QObject(parent)
    , serverName(serverName)
{
    clock.start();
    connect(&sweepTimer, &QTimer::timeout, this, &ConnectionGuard::sweep);
    setLimits(limits);
}

ConnectionGuard::~ConnectionGuard()
{
    // The sockets are not closed here, but their slots go back to the process count. The handlers
    // are cut now because they use members that are gone before QObject's own destructor would cut
    // them.
    processConnections -= int(peers.size());
    for (auto it = peers.cbegin(); it != peers.cend(); ++it)
        it.key()->disconnect(this);
}

void ConnectionGuard::setLimits(const ConnectionLimits& newLimits)
{
    limits = newLimits;
    // A quarter of the shorter timeout, kept between 10 and 1000 ms. The defaults give 10000 / 4 =
    // 2500, capped to 1000, so a connection may outlive its timeout by about one interval.
    sweepTimer.start(qBound(10, qMin(limits.idleTimeoutMs, limits.readTimeoutMs) / 4, 1000));
}

int ConnectionGuard::descriptorBudget()
{
    static const int budget = [] {
        rlimit limit {};
        if (getrlimit(RLIMIT_NOFILE, &limit) != 0)
            return 1024 - ReservedDescriptors;
        if (limit.rlim_cur < limit.rlim_max) {
            rlimit raised = limit;
            raised.rlim_cur = limit.rlim_max;
            if (setrlimit(RLIMIT_NOFILE, &raised) == 0)
                limit = raised;
        }
        const rlim_t usable = limit.rlim_cur == RLIM_INFINITY ? rlim_t(1) << 20 : limit.rlim_cur;
        // A limit of 1024 leaves 1024 - 256 = 768. At 512 or below half is used instead, so 400
        // gives 200, and the result is at least 16.
        return int(qBound<rlim_t>(16, usable > rlim_t(2 * ReservedDescriptors) ? usable - ReservedDescriptors : usable / 2,
                                  rlim_t(1) << 20));
    }();
    return budget;
}

bool ConnectionGuard::parseAllowList(const QString& text, QList<Subnet>& subnets, QString& error)
{
    QList<Subnet> parsed;
    for (const QString& part : text.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QString entry = part.trimmed();
        Subnet subnet;
        QHostAddress address;
        if (!entry.contains(QLatin1Char('/')) && address.setAddress(entry)) {
            subnet = Subnet(plainAddress(address), address.protocol() == QAbstractSocket::IPv4Protocol ? 32 : 128);
        } else {
            subnet = QHostAddress::parseSubnet(entry);
            if (subnet.first.isNull() || subnet.second < 0) {
                error = QStringLiteral("\"%1\" is not an address or an ADDRESS/PREFIX network").arg(entry);
                return false;
            }
        }
        parsed.append(subnet);
    }
    // Reached only when every entry parsed, so a bad entry leaves the caller's list as it was.
    subnets = parsed;
    return true;
}

bool ConnectionGuard::isAllowed(const QHostAddress& address, const QList<Subnet>& subnets)
{
    if (subnets.isEmpty())
        return true;
    const QHostAddress peer = plainAddress(address);
    for (const Subnet& subnet : subnets) {
        if (peer.isInSubnet(subnet))
            return true;
    }
    return false;
}

bool ConnectionGuard::admit(QTcpSocket* socket)
{
    const QHostAddress address = plainAddress(socket->peerAddress());
    if (!isAllowed(address, allowed)) {
        refuse(socket, QStringLiteral("%1 is not in the allow list").arg(address.toString()));
        return false;
    }
    if (countFrom(address) >= limits.maxPerPeer && !makeRoom(&address)) {
        refuse(socket, QStringLiteral("%1 holds %2 connections already").arg(address.toString()).arg(limits.maxPerPeer));
        return false;
    }
    // makeRoom() closes only connections of this guard, so when other servers use up the process
    // budget, a quiet connection here has to go or the new one is refused.
    if ((peers.size() >= limits.maxConnections || processConnections.load() >= descriptorBudget()) && !makeRoom(nullptr)) {
        refuse(socket, QStringLiteral("%1 connections are open already").arg(peers.size()));
        return false;
    }
    Peer peer;
    peer.address = address;
    peer.lastActivity = clock.elapsed();
    peers.insert(socket, peer);
    ++processConnections;
    connect(socket, &QTcpSocket::readyRead, this, [this, socket] {
        const auto it = peers.find(socket);
        if (it != peers.end())
            it->lastActivity = clock.elapsed();
    });
    connect(socket, &QTcpSocket::disconnected, this, [this, socket] { forget(socket); });
    connect(socket, &QObject::destroyed, this, [this, socket] { forget(socket); });
    return true;
}

void ConnectionGuard::guard(QTcpServer* server, const std::function<void(QTcpSocket*)>& admitted)
{
    connect(server, &QTcpServer::newConnection, this, [this, server, admitted] {
        while (QTcpSocket* socket = server->nextPendingConnection()) {
            if (admit(socket))
                admitted(socket);
        }
    });
}

void ConnectionGuard::setMessageBegun(QTcpSocket* socket, bool begun)
{
    const auto it = peers.find(socket);
    if (it == peers.end())
        return;
    // The first begin time stands until the message completes, so a peer that trickles bytes does
    // not push its read deadline back.
    if (!begun)
        it->messageBegun = -1;
    else if (it->messageBegun < 0)
        it->messageBegun = clock.elapsed();
}

int ConnectionGuard::countFrom(const QHostAddress& address) const
{
    int count = 0;
    for (const Peer& peer : peers)
        count += peer.address == address ? 1 : 0;
    return count;
}

// Closes the connection silent longest (of the address, when given), if it has been silent
// long enough to be taken for idle.
bool ConnectionGuard::makeRoom(const QHostAddress* sameAddress)
{
    QTcpSocket* quietest = nullptr;
    // Starts as the cutoff, then moves down to the quietest peer so far. At 10000 ms with
    // evictAfterMs 2000 it is 8000: a peer last active at 9000 stays, and of two at 7000 and 5000
    // the latter is taken.
    qint64 oldest = clock.elapsed() - limits.evictAfterMs;
    for (auto it = peers.cbegin(); it != peers.cend(); ++it) {
        if ((!sameAddress || it->address == *sameAddress) && it->lastActivity <= oldest) {
            oldest = it->lastActivity;
            quietest = it.key();
        }
    }
    if (!quietest)
        return false;
    forget(quietest);
    quietest->abort();
    return true;
}

void ConnectionGuard::refuse(QTcpSocket* socket, const QString& reason)
{
    ++refused;
    const qint64 now = clock.elapsed();
    // At most one warning per interval; the total it prints includes the refusals that went
    // unlogged.
    if (lastRefusalLog < 0 || now - lastRefusalLog >= RefusalLogIntervalMs) {
        lastRefusalLog = now;
        qCWarning(servers).noquote() << QStringLiteral("Server %1 refuses a connection: %2 (%3 refused so far)")
                                            .arg(serverName, reason)
                                            .arg(refused);
    }
    socket->abort();
    socket->deleteLater();
}

void ConnectionGuard::forget(QTcpSocket* socket)
{
    // One socket can arrive here more than once, from disconnected and again from destroyed; only
    // the first removal lowers the process count.
    if (peers.remove(socket) == 0)
        return;
    --processConnections;
    socket->disconnect(this);
}

void ConnectionGuard::sweep()
{
    const qint64 now = clock.elapsed();
    // Collected first, because forget() removes entries from the hash and would invalidate the
    // iterator walking it.
    QList<QTcpSocket*> expired;
    for (auto it = peers.cbegin(); it != peers.cend(); ++it) {
        const bool idle = now - it->lastActivity >= limits.idleTimeoutMs;
        const bool stalled = it->messageBegun >= 0 && now - it->messageBegun >= limits.readTimeoutMs;
        if (idle || stalled)
            expired.append(it.key());
    }
    for (QTcpSocket* socket : qAsConst(expired)) {
        forget(socket);
        socket->abort();
    }
}

} // namespace orvan
