/*
 * Hands its construction to ClientDevice and recognises the three server types by exact,
 * case-sensitive comparison, so the type must be passed in lower case.
 */
#include "devices/ServerDevice.h"

namespace orvan {

ServerDevice::ServerDevice(const QString& deviceType, const IODeviceConfiguration& configuration,
                           QObject* parent)
    : ClientDevice(deviceType, configuration, parent)
{
}

bool ServerDevice::isServerType(const QString& deviceType)
{
    return deviceType == QLatin1String("modbustcpserver")
        || deviceType == QLatin1String("modbusrtuslave")
        || deviceType == QLatin1String("gpcommserver");
}

} // namespace orvan
