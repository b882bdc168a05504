#pragma once

#include <orvan/OrvanExport.h>

#include "IODeviceFactory.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>

namespace orvan {

class ClientDevice;
class ServerDevice;
class TagManager;

// The device registry. It always holds the virtual device "virtual", which serves tags that
// are not bound to a real device, and finds devices by their lower-cased names.
class ORVAN_EXPORT IODeviceManager : public QObject
{
    Q_OBJECT

public:
    explicit IODeviceManager(QObject* parent = nullptr);
    ~IODeviceManager() override;

    IODeviceFactory& getFactory() { return factory; }

    // The device for a tag's device and station names (both lower-cased): a device registered
    // as "device.station" (one per station, as Ethernet devices are), else the device "device"
    // if it serves the station (a serial device lists its stations; a device that lists none,
    // such as "virtual" or a server, serves any). Null when none matches.
    ClientDevice* getDevice(const QString& device, const QString& station) const;
    // The server device of that name (case-insensitive), or null.
    ServerDevice* getServerDevice(const QString& name) const;
    ClientDevice* getVirtualDevice() const { return virtualDevice; }

    // Every device in registration order, "virtual" first.
    QList<ClientDevice*> getDevices() const { return devices; }
    QList<ServerDevice*> getServerDevices() const;

    // Starts and stops the communication of every device (once the project is loaded).
    void startAll();
    void stopAll();
    // The error code of the named device (case-insensitive); -1 when there is none. Safe
    // from any thread once the project is loaded.
    int deviceStatus(const QString& name) const;
    // The devices whose health the error tags show, in their order: every device that
    // communicates, in registration order, then the stations of the serial lines among them
    // (a line's own status is that of its worst station).
    QList<ClientDevice*> getStatusDevices() const;
    // Keeps error tag i at the error code of status device i, from now on.
    void publishStatus(const TagManager& tags);

    // Takes the device over. A second device with the same name is kept but not found by
    // name; that is warned. Called by the factory.
    void registerDevice(ClientDevice* device);

private:
    void registerName(ClientDevice* device);

    IODeviceFactory factory;
    QList<ClientDevice*> devices;
    QHash<QString, ClientDevice*> byName;
    ClientDevice* virtualDevice = nullptr;
};

} // namespace orvan
