/*
 * Translates a legacy device file into lists of named text values from which the devices are
 * created. After validation and loading, parse picks out the driver, port and station elements,
 * and parseDeviceList chooses the Ethernet or the serial path. Both paths look the driver up in
 * LegacyDrivers first and stop without a device when that yields no type. The Ethernet path then
 * builds one parameter list per station, while the serial path joins the values of its stations
 * into "&" separated lists for a single device.
 */
#include "LegacyXDVParser.h"

#include <QDebug>
#include <QFile>
#include <QHash>

namespace orvan {

namespace {

// Legacy driver names of device files, lower-cased, to the device types of the factory.
const QHash<QString, QString> LegacyDrivers = {
    {QStringLiteral("omronenet"), QStringLiteral("fins")},
    {QStringLiteral("orvanplcether"), QStringLiteral("orvanplcether")},
    {QStringLiteral("zolmetcom"), QLatin1String("")},
    {QStringLiteral("modbus_tcp"), QStringLiteral("modbustcp")},
    {QStringLiteral("omron_hostlink"), QStringLiteral("hostlink")},
    {QStringLiteral("orvanplchmi"), QStringLiteral("orvanplcserial")},
    {QStringLiteral("modbus_rtu"), QStringLiteral("modbusrtu")},
};

} // namespace

LegacyXDVParser::LegacyXDVParser(IODeviceManager* deviceManager)
    : deviceManager(deviceManager)
{
}

QString LegacyXDVParser::getXSDFilePath()
{
    return QStringLiteral(":/xsd/XDV.xsd");
}

// The match is case-sensitive: "omronenet" gives "fins", while "OmronEnet" is not found. Nothing
// is logged here; supportedDeviceType is the lookup that warns.
QString LegacyXDVParser::deviceTypeOf(const QString& legacyDriver)
{
    const auto entry = LegacyDrivers.constFind(legacyDriver);
    return entry == LegacyDrivers.constEnd() ? QString() : *entry;
}

void LegacyXDVParser::parse(const QString& filePath)
{
    validateOrThrow(filePath);
    QFile file(filePath);
    loadDocument(file);
    if (!deviceManager)
        throw QStringLiteral("LegacyXDVParser not initialized correctly");

    // A serial file is any file without an Ethernet driver element.
    const bool isEthernet = !firstElement(QStringLiteral("ZolmetEthernetDriver")).isNull();
    const QDomNode dllName = firstElement(QStringLiteral("dllName"));
    // Looked up for serial files too, where the node may be null; parseSerialDevice ignores this
    // argument, so that does not matter there.
    const QDomNode portParams = firstElement(QStringLiteral("EthernetPortParams"));
    const QDomNode stations = firstElement(QStringLiteral("NumberOfStations"));
    parseDeviceList(stations, portParams, isEthernet, filePath, dllName);
}

void LegacyXDVParser::parseDeviceList(const QDomNode& stations, const QDomNode& portParams,
                                      bool isEthernet, const QString& filePath,
                                      const QDomNode& dllName)
{
    // The file name up to its first dot, in lower case, becomes the device name:
    // "/data/Line1.old.xdv" gives "Line1.old.xdv", then "Line1", then "line1". Only "/" separates
    // directories here.
    const QString baseName = filePath.section(QLatin1Char('/'), -1)
                                     .section(QLatin1Char('.'), 0, 0)
                                     .toLower();
    if (!isEthernet) {
        parseSerialDevice(stations, portParams, baseName, dllName);
        return;
    }
    // Without stations this path creates no device, whereas the serial path still creates one,
    // with empty station lists.
    forEachChildNode(stations, [&](const QDomNode& station) {
        parseEthernetDevice(station, portParams, baseName, dllName);
    });
}

// Expects the key in lower case, as both callers pass it. The warnings tell an unlisted driver
// from a listed one without a device type, but the callers treat the two alike: they skip the
// device and parsing goes on.
QString LegacyXDVParser::supportedDeviceType(const QString& driverKey)
{
    const auto entry = LegacyDrivers.constFind(driverKey);
    if (entry == LegacyDrivers.constEnd()) {
        qWarning("Unknown legacy driver");
        return QString();
    }
    if (entry->isEmpty())
        qWarning("Unsupported driver");
    return *entry;
}

void LegacyXDVParser::parseEthernetDevice(const QDomNode& station, const QDomNode& portParams,
                                          const QString& deviceName, const QDomNode& dllName)
{
    // Kept in the spelling of the file, because the choice of addressing parameters further down
    // compares it exactly; only the type lookup uses the lower-case form.
    const QString driver = parseAttribute(dllName, QStringLiteral("value"));
    const QString protocolType = parseAttribute(portParams, QStringLiteral("Type"));
    const QString deviceType = supportedDeviceType(driver.toLower());
    if (deviceType.isEmpty())
        return;

    const QString waitTime = parseAttribute(portParams, QStringLiteral("TimeoutSecond"));
    const QString retryMax = parseAttribute(portParams, QStringLiteral("RetryCount"));
    const QString ip = parseAttribute(station, QStringLiteral("IPAddress1"));
    const QString port = parseAttribute(station, QStringLiteral("PortNo1"));
    // "NetworkID" and "NodeID" occur on two elements: those of the port parameters describe the
    // source, those of the station the destination. Reading them from the wrong node would swap
    // the two ends.
    const QString sourceNetwork = parseAttribute(portParams, QStringLiteral("NetworkID"));
    const QString sourceNode = parseAttribute(portParams, QStringLiteral("NodeID"));
    const QString destinationNetwork = parseAttribute(station, QStringLiteral("NetworkID"));
    const QString destinationNode = parseAttribute(station, QStringLiteral("NodeID"));
    const QString destinationUnit = parseAttribute(station, QStringLiteral("UnitID"));
    // The station name keeps its case, unlike the file part: station "Pump" in "Line1.xdv" becomes
    // "line1.Pump".
    const QString name = deviceName + QLatin1Char('.')
            + parseAttribute(station, QStringLiteral("Name"));
    const QString swap16 = parseAttribute(station, QStringLiteral("Swap16"));
    const QString swap32 = parseAttribute(station, QStringLiteral("Swap32"));
    // The attribute is looked up as "SwaptString", while the parameter passed on is called
    // "SwapString"; the two spellings must not be unified on one side only.
    const QString swapString = parseAttribute(station, QStringLiteral("SwaptString"));

    qDebug().noquote() << QStringLiteral("LegacyXDVParser parseEthernetDevice(): ip = ") + ip
                          + QStringLiteral(" port = ") + port + QStringLiteral(" name = ") + name;

    DeviceParameters parameters = {
        {QStringLiteral("Name"), name},
        {QStringLiteral("WaitTime"), waitTime},
        {QStringLiteral("RetryMax"), retryMax},
        {QStringLiteral("Swap16"), swap16},
        {QStringLiteral("Swap32"), swap32},
        {QStringLiteral("SwapString"), swapString},
        {QStringLiteral("TargetIp"), ip},
        {QStringLiteral("PortNumber"), port},
        {QStringLiteral("ProtocolType"), protocolType},
    };
    // Only the exact spellings of these two drivers carry the addressing parameters.
    if (driver == QLatin1String("OmronEnet")) {
        // A driver written "omronenet" in the file still becomes a "fins" device, but without
        // these five entries.
        parameters << qMakePair(QStringLiteral("SourceNetworkId"), sourceNetwork)
                   << qMakePair(QStringLiteral("SourceNodeId"), sourceNode)
                   << qMakePair(QStringLiteral("DestinationNetworkId"), destinationNetwork)
                   << qMakePair(QStringLiteral("DestinationNodeId"), destinationNode)
                   << qMakePair(QStringLiteral("DestinationUnitId"), destinationUnit);
    } else if (driver == QLatin1String("MODBUS_TCP")) {
        parameters << qMakePair(QStringLiteral("DestinationNetworkId"), destinationNetwork);
    }
    createDevice(deviceManager, deviceType, parameters);
}

void LegacyXDVParser::parseSerialDevice(const QDomNode& stations, const QDomNode& /*portParams*/,
                                        const QString& deviceName, const QDomNode& dllName)
{
    const QString deviceType = supportedDeviceType(
            parseAttribute(dllName, QStringLiteral("value")).toLower());
    if (deviceType.isEmpty())
        return;

    // Serial settings are attributes of the "dllName" element itself, not of a separate port
    // element. They are passed on as the text found, with no conversion of numbers or units.
    const QString waitTime = parseAttribute(dllName, QStringLiteral("Timeout"));
    const QString retryMax = parseAttribute(dllName, QStringLiteral("RetryNo"));
    const QString port = parseAttribute(dllName, QStringLiteral("PortNo"));
    const QString baudRate = parseAttribute(dllName, QStringLiteral("BaudRate"));
    const QString dataBits = parseAttribute(dllName, QStringLiteral("DataBits"));
    const QString parity = parseAttribute(dllName, QStringLiteral("Parity"));
    const QString stopBits = parseAttribute(dllName, QStringLiteral("StopBits"));
    const QString flowControl = parseAttribute(dllName, QStringLiteral("CtsRts"));
    const QString commType = parseAttribute(dllName, QStringLiteral("CommType"));

    // Each list keeps a leading "&" per station; the parameters drop the first one.
    QString names, numbers, swap16, swap32, swapString;
    // Position ties the lists together: entry n of each belongs to station n, so all five must
    // grow in the same pass. An empty value still adds its "&" and thus keeps the later entries
    // aligned.
    forEachChildNode(stations, [&](const QDomNode& station) {
        // Stations "Pump" with number 1 and "Fan" with number 2 give "&pump&fan" and "&1&2", which
        // are passed on as "pump&fan" and "1&2".
        names += QLatin1Char('&') + parseAttribute(station, QStringLiteral("StationName")).toLower();
        numbers += QLatin1Char('&') + parseAttribute(station, QStringLiteral("StationNo"));
        swap16 += QLatin1Char('&') + parseAttribute(station, QStringLiteral("Swap16"));
        swap32 += QLatin1Char('&') + parseAttribute(station, QStringLiteral("Swap32"));
        swapString += QLatin1Char('&') + parseAttribute(station, QStringLiteral("SwaptString"));
    });

    // The log shows the station list before its first "&" is dropped, for example
    // "line1.&pump&fan".
    qDebug().noquote() << QStringLiteral("LegacyXDVParser parseSerialDevice(): Port = ") + port
                          + QStringLiteral(" Bps = ") + baudRate + QStringLiteral(" name = ")
                          + deviceName + QLatin1Char('.') + names;

    // One device serves all stations, so its name is the file part alone and the station names
    // travel in "StationName". Taking mid(1) of an empty list is valid and stays empty.
    createDevice(deviceManager, deviceType, {
        {QStringLiteral("Name"), deviceName},
        {QStringLiteral("WaitTime"), waitTime},
        {QStringLiteral("RetryMax"), retryMax},
        {QStringLiteral("Swap16"), swap16.mid(1)},
        {QStringLiteral("Swap32"), swap32.mid(1)},
        {QStringLiteral("SwapString"), swapString.mid(1)},
        {QStringLiteral("PortName"), port},
        {QStringLiteral("BaudRate"), baudRate},
        {QStringLiteral("DataBits"), dataBits},
        {QStringLiteral("Parity"), parity},
        {QStringLiteral("StopBits"), stopBits},
        {QStringLiteral("FlowControl"), flowControl},
        {QStringLiteral("CommType"), commType},
        {QStringLiteral("StationName"), names.mid(1)},
        {QStringLiteral("StationNumber"), numbers.mid(1)},
    });
}

} // namespace orvan
