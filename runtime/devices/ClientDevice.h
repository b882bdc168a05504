#pragma once

#include "devices/IODevice.h"
#include "tags/Tag.h"
#include "tags/TagDevice.h"

#include <QStringList>
#include <QVariant>

namespace orvan {

// A device of the registry that tags are attached to. A serial device serves several
// stations, named in its "StationName" parameter as an "&"-separated list; other devices
// are one station each, or, like the virtual device, serve whatever station a tag names.
class ClientDevice : public IODevice, public TagDevice
{
    Q_OBJECT

public:
    ClientDevice(const QString& deviceType, const IODeviceConfiguration& configuration,
                 QObject* parent = nullptr);

    // The lower-cased station names of a serial device; empty otherwise.
    QStringList getStations() const { return stations; }
    // True when the device serves the (lower-cased) station: any station when it lists none.
    bool servesStation(const QString& station) const;

    // The device that talks to the (lower-cased) station, which this one serves: itself,
    // unless it is a serial line with a device per station.
    virtual ClientDevice* deviceForStation(const QString& station);
    // The devices of the stations of a line that has one per station; empty otherwise.
    virtual QList<ClientDevice*> getStationDevices() const { return {}; }

    virtual bool isServer() const { return false; }
    bool isVirtual() const;

    // By default any tag is taken and a write stays with the tag (writeValue is false);
    // devices that communicate override these.
    bool attachTag(Tag* tag) override;
    void detachTag(Tag* tag) override;
    bool writeValue(Tag* tag, const QVariant& value, const Tag::WriteDone& done) override;

    // Communication starts once the project is loaded and stops before the panel ends.
    virtual void start() {}
    virtual void stop() {}

private:
    const QStringList stations;
};

} // namespace orvan
