/*
 * Keeps the devices in registration order and finds them by lower-cased name. The factory hands
 * each device it creates to registerDevice(), which takes ownership and enters its name and those
 * of its stations. Starting and stopping walk the ordered list, lookups go through the name map,
 * and publishStatus() ties error codes to the error tags by position.
 */
#include "devices/IODeviceManager.h"

#include "devices/IODeviceConfiguration.h"
#include "devices/ServerDevice.h"
#include "devices/modbus/ModbusClientDevice.h"
#include "devices/modbus/ModbusServerDevice.h"
#include "tags/Tag.h"
#include "tags/TagManager.h"

#include <QDebug>

namespace orvan {

IODeviceManager::IODeviceManager(QObject* parent)
    : QObject(parent)
    , factory(this)
{
    IODeviceConfiguration configuration(QStringLiteral("virtual"));
    configuration.setParameter(QStringLiteral("Name"), QStringLiteral("virtual"));
    // The device gets its own copy of the configuration, so a local one is enough.
    virtualDevice = factory.createDevice(QStringLiteral("virtual"), &configuration);
}

IODeviceManager::~IODeviceManager() = default;

ClientDevice* IODeviceManager::getDevice(const QString& device, const QString& station) const
{
    // For "line" and "st1" the name "line.st1" is tried first, then "line" itself if it serves the
    // station. Both arguments must be lower-cased already, as the keys of the map are.
    if (!station.isEmpty()) {
        if (ClientDevice* perStation = byName.value(device + QLatin1Char('.') + station))
            return perStation;
    }
    ClientDevice* found = byName.value(device);
    return found && found->servesStation(station) ? found->deviceForStation(station) : nullptr;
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

void IODeviceManager::startAll()
{
    for (ClientDevice* device : qAsConst(devices))
        device->start();
}

void IODeviceManager::stopAll()
{
    for (ClientDevice* device : qAsConst(devices))
        device->stop();
}

int IODeviceManager::deviceStatus(const QString& name) const
{
    // An unknown name gives -1, which keeps it apart from 0 for a working device.
    const ClientDevice* device = byName.value(name.toLower());
    return device ? device->errorCode() : -1;
}

QList<ClientDevice*> IODeviceManager::getStatusDevices() const
{
    QList<ClientDevice*> communicating;
    QList<ClientDevice*> stations;
    for (ClientDevice* device : devices) {
        const QString type = device->getType();
        if (ModbusClientDevice::isClientType(type) || ModbusServerDevice::isModbusServerType(type)) {
            communicating.append(device);
            stations.append(device->getStationDevices());
        }
    }
    // After all others, so that the error tags of the devices keep their places.
    return communicating + stations;
}

void IODeviceManager::publishStatus(const TagManager& tags)
{
    const QStringList names = tags.getErrorTags();
    const QList<ClientDevice*> status = getStatusDevices();
    for (int i = 0; i < names.size() && i < status.size(); ++i) {
        Tag* tag = tags.getTag(names.at(i));
        // A missing tag still uses up its position, so the tags after it keep their devices.
        if (!tag)
            continue;
        ClientDevice* device = status.at(i);
        tag->setValue(device->errorCode());
        // The tag is the context object, so the connection ends with it. The current code was set
        // first because the signal comes only on a change.
        connect(device, &IODevice::errorCodeChanged, tag, [tag](int code) { tag->setValue(code); });
    }
}

void IODeviceManager::registerDevice(ClientDevice* device)
{
    if (!device || devices.contains(device))
        return;
    device->setParent(this);
    devices.append(device);
    registerName(device);
    // Stations of a line are found by their own names ("line.station") too.
    for (ClientDevice* station : device->getStationDevices())
        registerName(station);
}

void IODeviceManager::registerName(ClientDevice* device)
{
    const QString key = device->getName().toLower();
    // The first device keeps a name used twice. A later one from registerDevice() cannot be found
    // by that name, yet it stays in the device list and is still started and stopped.
    if (byName.contains(key)) {
        qWarning().noquote() << "Device name used twice:" << device->getName();
        return;
    }
    byName.insert(key, device);
}

} // namespace orvan
