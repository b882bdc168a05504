/*
 * Turns a device type string into a device object. A caller fills a configuration from
 * createConfiguration and passes it to createDevice, which picks the class by type, gives the
 * device its own copy of the settings and registers it with the manager, which becomes its parent.
 * The configurations stay with the factory until it is destroyed.
 */
#include "devices/IODeviceFactory.h"

#include "devices/IODeviceConfiguration.h"
#include "devices/IODeviceManager.h"
#include "devices/ServerDevice.h"
#include "devices/gpcomm/GPCommServerDevice.h"
#include "devices/modbus/ModbusClientDevice.h"
#include "devices/modbus/ModbusServerDevice.h"

#include <QDebug>

namespace orvan {

namespace {

// A function, so that a registry built during static initialisation finds it ready.
const QStringList& clientTypes()
{
    static const QStringList types = {
        QStringLiteral("virtual"),
        QStringLiteral("fins"),
        QStringLiteral("orvanplcether"),
        QStringLiteral("modbustcp"),
        QStringLiteral("hostlink"),
        QStringLiteral("orvanplcserial"),
        QStringLiteral("modbusrtu"),
    };
    return types;
}

} // namespace

IODeviceFactory::IODeviceFactory(IODeviceManager* manager)
    : manager(manager)
{
}

IODeviceFactory::~IODeviceFactory()
{
    // The manager's own factory is destroyed before the manager's child devices; these hold copies
    // of their settings, so they stay intact.
    qDeleteAll(configurations);
}

IODeviceConfiguration* IODeviceFactory::createConfiguration(const QString& deviceType)
{
    auto configuration = new IODeviceConfiguration(deviceType);
    configurations.append(configuration);
    return configuration;
}

ClientDevice* IODeviceFactory::createDevice(const QString& deviceType,
                                            const IODeviceConfiguration* configuration)
{
    if (!configuration) {
        qWarning().noquote() << "No configuration for a device of type" << deviceType;
        return nullptr;
    }
    ClientDevice* device = nullptr;
    // The first match decides the class, so the specific checks come before the general ones. A
    // type that both isClientType and clientTypes accept becomes a Modbus client, and would be a
    // plain ClientDevice if the order were reversed.
    if (ModbusClientDevice::isClientType(deviceType))
        device = ModbusClientDevice::createDevice(deviceType, *configuration);
    else if (ModbusServerDevice::isModbusServerType(deviceType))
        device = new ModbusServerDevice(deviceType, *configuration);
    else if (GPCommServerDevice::isGPCommServerType(deviceType))
        device = new GPCommServerDevice(deviceType, *configuration);
    else if (ServerDevice::isServerType(deviceType))
        device = new ServerDevice(deviceType, *configuration);
    else if (clientTypes().contains(deviceType))
        device = new ClientDevice(deviceType, *configuration);
    else {
        qWarning().noquote() << "Unknown device type" << deviceType;
        return nullptr;
    }
    manager->registerDevice(device);
    return device;
}

bool IODeviceFactory::isSupported(const QString& deviceType)
{
    return clientTypes().contains(deviceType) || ServerDevice::isServerType(deviceType);
}

QStringList IODeviceFactory::supportedTypes()
{
    return clientTypes()
        + QStringList { QStringLiteral("modbustcpserver"), QStringLiteral("modbusrtuslave"),
                        QStringLiteral("gpcommserver") };
}

} // namespace orvan
