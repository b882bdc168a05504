#pragma once

#include <orvan/OrvanExport.h>

#include <QList>
#include <QString>
#include <QStringList>

namespace orvan {

class ClientDevice;
class IODeviceConfiguration;
class IODeviceManager;

// Creates device configurations and devices for the known device types, and registers each
// new device with its manager.
class ORVAN_EXPORT IODeviceFactory
{
public:
    explicit IODeviceFactory(IODeviceManager* manager);
    ~IODeviceFactory();

    IODeviceFactory(const IODeviceFactory&) = delete;
    IODeviceFactory& operator=(const IODeviceFactory&) = delete;

    // A new, empty configuration of the type, owned by the factory; never null, also for a
    // type the factory cannot create, since callers fill it unchecked.
    IODeviceConfiguration* createConfiguration(const QString& deviceType);
    // A device of the type with a copy of the configuration, registered with the manager
    // under its lower-cased "Name"; null with a warning for an unknown type or no configuration.
    ClientDevice* createDevice(const QString& deviceType, const IODeviceConfiguration* configuration);

    static bool isSupported(const QString& deviceType);
    static QStringList supportedTypes();

private:
    IODeviceManager* const manager;
    QList<IODeviceConfiguration*> configurations;
};

} // namespace orvan
