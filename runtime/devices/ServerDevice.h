#pragma once

#include "devices/ClientDevice.h"

namespace orvan {

// A server the panel offers to other masters ("modbustcpserver", "modbusrtuslave",
// "gpcommserver"): it serves the tags bound to its addresses. It is registered like every
// device, so the server parsers find it with IODeviceManager::getDevice(name, "").
class ServerDevice : public ClientDevice
{
    Q_OBJECT

public:
    ServerDevice(const QString& deviceType, const IODeviceConfiguration& configuration,
                 QObject* parent = nullptr);

    bool isServer() const override { return true; }

    static bool isServerType(const QString& deviceType);
};

} // namespace orvan
