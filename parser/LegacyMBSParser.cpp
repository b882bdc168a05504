#include "LegacyMBSParser.h"

#include "ServerDevices.h"

#include "devices/IODevice.h"
#include "tags/Subscription.h"
#include "tags/Tag.h"

#include <QFile>

namespace orvan {

namespace {
// Added to the file's address, so address 12 is bound as "400012".
constexpr qulonglong HoldingRegisterBase = 400000;
// A minimum width: "12" becomes "000012", while a longer address keeps all its digits.
constexpr int CoilAddressWidth = 6;
} // namespace

// The prefix both names the devices and finds them again, so the two uses must stay the same.
LegacyMBSParser::LegacyMBSParser()
    : namePrefix(QStringLiteral("ZolmetModbusSlave"))
{
}

LegacyMBSParser::~LegacyMBSParser() = default;

void LegacyMBSParser::setTagManager(TagManager* tagManager)
{
    this->tagManager = tagManager;
}

void LegacyMBSParser::setDeviceManager(IODeviceManager* deviceManager)
{
    this->deviceManager = deviceManager;
}

QString LegacyMBSParser::getXSDFilePath()
{
    return QStringLiteral(":/xsd/MBS.xsd");
}

QList<Subscription*> LegacyMBSParser::getModbusServerSubscriptions() const
{
    return subscriptions;
}

void LegacyMBSParser::parse(const QString& filePath)
{
    QFile file(filePath);
    loadDocument(file);
    // Without the registries there is nothing to create devices in or bind tags from.
    if (!tagManager || !deviceManager)
        throw QStringLiteral("LegacyMBSParser not initialized correctly");

    const QDomNode channels = firstElement(QStringLiteral("NumberOfChannels"));
    const int count = parseIntAttribute(channels, QStringLiteral("value"));
    // A count of zero ends the work here, so the tag sections are not read either.
    if (count == 0)
        return;

    // The match is exact and case-sensitive; any other SlaveType makes a TCP server.
    forEachChildNode(channels, [this](const QDomNode& channel) {
        if (parseAttribute(channel, QStringLiteral("SlaveType")) == QLatin1String("RTU"))
            parseModbusRtuSlave(channel);
        else
            parseModbusTcpServer(channel);
    });

    // Must follow the loop above, which creates the devices searched for. The declared count and
    // the real number of child nodes are both passed, since the file states one and contains the
    // other.
    const QList<IODevice*> devices = ServerDevices::find(deviceManager, namePrefix, count,
                                                                channels.childNodes().count());
    parseTagSection(QStringLiteral("NumberOfHoldTags"), Section::HoldingRegisters, devices);
    parseTagSection(QStringLiteral("NumberOfCoilTags"), Section::Coils, devices);
}

void LegacyMBSParser::parseModbusTcpServer(const QDomNode& channel)
{
    const QString index = parseAttribute(channel, QStringLiteral("index"));
    const QString unitNo = parseAttribute(channel, QStringLiteral("UnitNo"));
    const QString socket = parseAttribute(channel, QStringLiteral("Socket"));

    createDevice(deviceManager, QStringLiteral("modbustcpserver"), {
        {QStringLiteral("Name"), namePrefix + index},
        {QStringLiteral("UnitId"), unitNo},
        {QStringLiteral("PortNumber"), socket},
    });
}

void LegacyMBSParser::parseModbusRtuSlave(const QDomNode& channel)
{
    const QString index = parseAttribute(channel, QStringLiteral("index"));
    const QString unitNo = parseAttribute(channel, QStringLiteral("UnitNo"));
    const QString commMode = parseAttribute(channel, QStringLiteral("CommMode"));
    const QString commPort = parseAttribute(channel, QStringLiteral("CommPort"));
    const QString control = parseAttribute(channel, QStringLiteral("Control"));
    const QString dataBits = parseAttribute(channel, QStringLiteral("DataBits"));
    const QString parity = parseAttribute(channel, QStringLiteral("Parity"));
    const QString speed = parseAttribute(channel, QStringLiteral("Speed"));
    const QString stopBit = parseAttribute(channel, QStringLiteral("StopBit"));

    // The file's names differ from the device's: Speed becomes BaudRate, Control becomes
    // FlowControl, and UnitNo becomes StationNumber here but UnitId for a TCP server.
    createDevice(deviceManager, QStringLiteral("modbusrtuslave"), {
        {QStringLiteral("Name"), namePrefix + index},
        {QStringLiteral("CommType"), commMode},
        {QStringLiteral("PortName"), commPort},
        {QStringLiteral("BaudRate"), speed},
        {QStringLiteral("DataBits"), dataBits},
        {QStringLiteral("Parity"), parity},
        {QStringLiteral("StopBits"), stopBit},
        {QStringLiteral("FlowControl"), control},
        {QStringLiteral("StationNumber"), unitNo},
    });
}

// The count only switches a section on; every child is one published tag, whatever the count.
void LegacyMBSParser::parseTagSection(const QString& elementName, Section section,
                                      const QList<IODevice*>& devices)
{
    const QDomNode list = firstElement(elementName);
    if (parseIntAttribute(list, QStringLiteral("value")) == 0)
        return;

    forEachChildNode(list, [&](const QDomNode& entry) {
        const QString addressText = parseAttribute(entry, QStringLiteral("Address"));
        // Holding registers are numbered from 400000; coils by their six-digit address.
        const QString address = section == Section::HoldingRegisters
            ? QString::number(HoldingRegisterBase + addressText.toUInt())
            : addressText.rightJustified(CoilAddressWidth, QLatin1Char('0'));
        // An unknown tag name skips this entry alone, since the return below leaves only the
        // lambda.
        Tag* tag = ServerDevices::findTag(tagManager, parseAttribute(entry, QStringLiteral("TagName")));
        if (!tag)
            return;
        // Two devices and three known tags give six bindings and six subscriptions; with no
        // devices nothing is bound.
        for (IODevice* device : devices) {
            device->bindTag(address, tag);
            subscriptions.append(new Subscription(tag->getName(), nullptr, device));
        }
    });
}

} // namespace orvan
