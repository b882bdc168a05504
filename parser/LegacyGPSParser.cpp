/*
 * Creates one device per channel, looks the devices up again by their name prefix and binds each
 * published tag to all of them. The order matters: the lookup can find only devices already
 * created, and binding needs its result. Both managers must be set before parse, and a zero count
 * in either section ends it early.
 */
#include "LegacyGPSParser.h"

#include "ServerDevices.h"

#include "devices/IODevice.h"

#include <QFile>

namespace orvan {

// The prefix serves both to name the devices and to find them again, so the two uses must share
// one text.
LegacyGPSParser::LegacyGPSParser()
    : namePrefix(QStringLiteral("ZolmetGPCommServer"))
{
}

LegacyGPSParser::~LegacyGPSParser() = default;

void LegacyGPSParser::setTagManager(TagManager* tagManager)
{
    this->tagManager = tagManager;
}

void LegacyGPSParser::setDeviceManager(IODeviceManager* deviceManager)
{
    this->deviceManager = deviceManager;
}

QString LegacyGPSParser::getXSDFilePath()
{
    return QStringLiteral(":/xsd/GPS.xsd");
}

void LegacyGPSParser::parse(const QString& filePath)
{
    QFile file(filePath);
    loadDocument(file);
    // Without the registries there is nothing to create devices in or bind tags from.
    if (!tagManager || !deviceManager)
        throw QStringLiteral("LegacyGPSParser not initialized correctly");

    const QDomNode channels = firstElement(QStringLiteral("NumberOfChannels"));
    const int count = parseIntAttribute(channels, QStringLiteral("value"));
    if (count == 0)
        return;

    // Every child makes a device, whatever the count says: a count of 1 with three channels still
    // creates three.
    forEachChildNode(channels, [this](const QDomNode& channel) { parseGPCommServer(channel); });

    const QList<IODevice*> devices = ServerDevices::find(deviceManager, namePrefix, count,
                                                                channels.childNodes().count());

    // The count only switches the section on; every child is one published tag.
    const QDomNode tags = firstElement(QStringLiteral("NumberOfTags"));
    if (parseIntAttribute(tags, QStringLiteral("value")) == 0)
        return;
    forEachChildNode(tags, [&](const QDomNode& entry) {
        // Read before the tag lookup, so a missing address is an error even for an unknown tag,
        // which is otherwise skipped silently.
        const QString address = parseAttribute(entry, QStringLiteral("Address"));
        Tag* tag = ServerDevices::findTag(tagManager, parseAttribute(entry, QStringLiteral("TagName")));
        if (!tag)
            return;
        for (IODevice* device : devices)
            device->bindTag(address, tag);
    });
}

// The index is appended as text, so "2" and "02" name different devices.
void LegacyGPSParser::parseGPCommServer(const QDomNode& channel)
{
    const QString index = parseAttribute(channel, QStringLiteral("index"));
    const QString socket = parseAttribute(channel, QStringLiteral("Socket"));
    const QString protocolType = parseAttribute(channel, QStringLiteral("ProtocolType"));

    createDevice(deviceManager, QStringLiteral("gpcommserver"), {
        {QStringLiteral("Name"), namePrefix + index},
        {QStringLiteral("PortNumber"), socket},
        {QStringLiteral("ProtocolType"), protocolType},
    });
}

} // namespace orvan
