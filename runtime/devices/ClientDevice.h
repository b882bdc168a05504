#pragma once

#include "devices/IODevice.h"

#include <QStringList>

namespace orvan {

// A device of the registry that tags are attached to. A serial device serves several
// stations, named in its "StationName" parameter as an "&"-separated list; other devices
// are one station each, or, like the virtual device, serve whatever station a tag names.
class ClientDevice : public IODevice
{
    Q_OBJECT

public:
    ClientDevice(const QString& deviceType, const IODeviceConfiguration& configuration,
                 QObject* parent = nullptr);

    // The lower-cased station names of a serial device; empty otherwise.
    QStringList getStations() const { return stations; }
    // True when the device serves the (lower-cased) station: any station when it lists none.
    bool servesStation(const QString& station) const;

    virtual bool isServer() const { return false; }
    bool isVirtual() const;

private:
    const QStringList stations;
};

} // namespace orvan
