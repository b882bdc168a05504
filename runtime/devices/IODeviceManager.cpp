#include "devices/IODeviceManager.h"

#include "devices/IODeviceConfiguration.h"
#include "devices/ServerDevice.h"

#include <QDebug>

namespace orvan {

IODeviceManager::IODeviceManager(QObject* parent)
    : QObject(parent)
    , factory(this)
{
    IODeviceConfiguration configuration(QStringLiteral("virtual"));
    configuration.setParameter(QStringLiteral("Name"), QStringLiteral("virtual"));
    virtualDevice = factory.createDevice(QStringLiteral("virtual"), &configuration);
}

IODeviceManager::~IODeviceManager() = default;

ClientDevice* IODeviceManager::getDevice(const QString& device, const QString& station) const
{
    if (!station.isEmpty()) {
        if (ClientDevice* perStation = byName.value(device + QLatin1Char('.') + station))
            return perStation;
    }
    ClientDevice* found = byName.value(device);
    return found && found->servesStation(station) ? found : nullptr;
}

ServerDevice* IODeviceManager::getServerDevice(const QString& name) const
{
    ClientDevice* device = byName.value(name.toLower());
    return device && device->isServer() ? static_cast<ServerDevice*>(device) : nullptr;
}

QList<ServerDevice*> IODeviceManager::getServerDevices() const
{
    QList<ServerDevice*> servers;
    for (ClientDevice* device : devices) {
        if (device->isServer())
            servers.append(static_cast<ServerDevice*>(device));
    }
    return servers;
}

void IODeviceManager::registerDevice(ClientDevice* device)
{
    if (!device || devices.contains(device))
        return;
    device->setParent(this);
    devices.append(device);
    const QString key = device->getName().toLower();
    if (byName.contains(key)) {
        qWarning().noquote() << "Device name used twice:" << device->getName();
        return;
    }
    byName.insert(key, device);
}

} // namespace orvan
