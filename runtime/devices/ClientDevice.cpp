/*
 * Supplies the station matching and the default tag handling that communicating devices override.
 */
#include "devices/ClientDevice.h"

namespace orvan {

namespace {

QStringList stationList(const IODeviceConfiguration& configuration)
{
    const QString names = configuration.parameter(QStringLiteral("StationName")).toLower();
    // Splitting an empty string would give one empty name, and servesStation() would then turn
    // down every named station instead of accepting any. "St1&St2" becomes "st1" and "st2".
    return names.isEmpty() ? QStringList() : names.split(QLatin1Char('&'));
}

} // namespace

ClientDevice::ClientDevice(const QString& deviceType, const IODeviceConfiguration& configuration,
                           QObject* parent)
    : IODevice(deviceType, configuration, parent)
    , stations(stationList(configuration))
{
}

bool ClientDevice::servesStation(const QString& station) const
{
    return station.isEmpty() || stations.isEmpty() || stations.contains(station);
}

ClientDevice* ClientDevice::deviceForStation(const QString&)
{
    return this;
}

bool ClientDevice::attachTag(Tag*)
{
    return true;
}

void ClientDevice::detachTag(Tag*)
{
}

bool ClientDevice::writeValue(Tag*, const QVariant&, const Tag::WriteDone&)
{
    return false;
}

bool ClientDevice::isVirtual() const
{
    return getType() == QLatin1String("virtual");
}

} // namespace orvan
