/*
 * Keeps a server's listener and sessions on the shared server thread. startServing() takes a share
 * of that thread and has the host object made and filled there; stopServing() deletes the sessions
 * and the host there and gives the share back. The host pointer doubles as the serving flag, so
 * without it work meant for the server thread is dropped.
 */
#include "devices/ServerDevice.h"

#include "devices/ServerThread.h"

namespace orvan {

ServerDevice::ServerDevice(const QString& deviceType, const IODeviceConfiguration& configuration,
                           QObject* parent)
    : ClientDevice(deviceType, configuration, parent)
{
}

ServerDevice::~ServerDevice()
{
    stopServing();
}

bool ServerDevice::startServing(const std::function<bool(QObject* host)>& open)
{
    if (host)
        return false;
    ServerThread::acquire();
    bool listening = false;
    ServerThread::run([this, &open, &listening] {
        host = new QObject;
        // When this returns false, the host and the thread share stay, so the caller has to call
        // stopServing() before another start can succeed.
        listening = open(host);
    });
    return listening;
}

void ServerDevice::stopServing()
{
    if (!host)
        return;
    ServerThread::run([this] {
        closeSessions();
        delete host;
        host = nullptr;
    });
    ServerThread::release();
}

void ServerDevice::onServerThread(const std::function<void()>& function) const
{
    if (host)
        ServerThread::run(function);
}

ConnectionGuard* ServerDevice::newGuard(QObject* parent) const
{
    auto* guard = new ConnectionGuard(getName(), parent);
    guard->setAllowedPeers(allowedPeers);
    guard->setLimits(connectionLimits);
    return guard;
}

int ServerDevice::sessionCount() const
{
    int count = 0;
    onServerThread([this, &count] { count = openSessions().size(); });
    return count;
}

QList<QObject*> ServerDevice::openSessions() const
{
    QList<QObject*> open;
    for (const QPointer<QObject>& session : sessions) {
        if (session)
            open.append(session.data());
    }
    return open;
}

void ServerDevice::closeSessions()
{
    // The list is emptied first, so a session that emits finished() while it is deleted changes
    // nothing under this loop.
    const auto open = sessions;
    sessions.clear();
    for (const QPointer<QObject>& session : open)
        delete session.data();
}

bool ServerDevice::isServerType(const QString& deviceType)
{
    return deviceType == QLatin1String("modbustcpserver")
        || deviceType == QLatin1String("modbusrtuslave")
        || deviceType == QLatin1String("gpcommserver");
}

} // namespace orvan
