#pragma once

#include "LegacyBaseFileParser.h"

namespace orvan {

class IODeviceManager;

// Reads one device file and creates its communication devices: one per station of an
// Ethernet driver, one for all stations of a serial driver. Settings pass on as text.
class LegacyXDVParser : public LegacyBaseFileParser
{
public:
    explicit LegacyXDVParser(IODeviceManager* deviceManager);

    void parse(const QString& filePath) override;
    QString getXSDFilePath() override;

    void parseDeviceList(const QDomNode& stations, const QDomNode& portParams, bool isEthernet,
                         const QString& filePath, const QDomNode& dllName);
    void parseEthernetDevice(const QDomNode& station, const QDomNode& portParams,
                             const QString& deviceName, const QDomNode& dllName);
    void parseSerialDevice(const QDomNode& stations, const QDomNode& portParams,
                           const QString& deviceName, const QDomNode& dllName);

    // The device type of a legacy driver name (lower case): empty for a driver that is known
    // but has no device, null for one that is not known at all.
    static QString deviceTypeOf(const QString& legacyDriver);

private:
    // The device type for the driver, or an empty string after warning why there is none.
    static QString supportedDeviceType(const QString& driverKey);

    IODeviceManager* deviceManager;
};

} // namespace orvan
