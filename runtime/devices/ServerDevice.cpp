#include "devices/ServerDevice.h"

namespace orvan {

ServerDevice::ServerDevice(const QString& deviceType, const IODeviceConfiguration& configuration,
                           QObject* parent)
    : ClientDevice(deviceType, configuration, parent)
{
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
    return openSessions().size();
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
