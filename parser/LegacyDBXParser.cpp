#include "LegacyDBXParser.h"

#include "devices/ClientDevice.h"
#include "devices/IODeviceManager.h"
#include "tags/AnalogTag.h"
#include "tags/DigitalTag.h"
#include "tags/StringTag.h"
#include "tags/TagDataType.h"

#include <QCoreApplication>
#include <QFile>
#include <QXmlStreamReader>
#include <QtMath>

#include <memory>

namespace orvan {

namespace {

// Names match exactly, in case and spacing, so "bool" is unknown and parseTag throws. The code
// also picks the class: Bool makes a digital tag, String a string tag and every other entry an
// analog one, so a new type added here becomes analog unless parseTag gets its own branch.
const QHash<QString, unsigned int> DataTypeNames = {
    {QStringLiteral("Bool"), TagDataType::Bool},
    {QStringLiteral("Unsigned integer 8"), TagDataType::UInt8},
    {QStringLiteral("Unsigned integer 16"), TagDataType::UInt16},
    {QStringLiteral("Unsigned integer 32"), TagDataType::UInt32},
    {QStringLiteral("Signed integer 8"), TagDataType::Int8},
    {QStringLiteral("Signed integer 16"), TagDataType::Int16},
    {QStringLiteral("Signed integer 32"), TagDataType::Int32},
    {QStringLiteral("Unsigned BCD 8"), TagDataType::UBcd8},
    {QStringLiteral("Unsigned BCD 16"), TagDataType::UBcd16},
    {QStringLiteral("Unsigned BCD 32"), TagDataType::UBcd32},
    {QStringLiteral("Signed BCD 8"), TagDataType::SBcd8},
    {QStringLiteral("Signed BCD 16"), TagDataType::SBcd16},
    {QStringLiteral("Signed BCD 32"), TagDataType::SBcd32},
    {QStringLiteral("Float"), TagDataType::Float},
    {QStringLiteral("String"), TagDataType::String},
};

// Offsets this close to zero are rounding left over from factor * rawMax.
constexpr double OffsetEpsilon = 1e-12;

// False without an application object, and false when the property was never set, since an invalid
// QVariant converts to false. It is asked again for real points, so a change takes effect from the
// next tag on.
bool forceVirtual()
{
    const QCoreApplication* app = QCoreApplication::instance();
    return app && app->property("force-virtual").toBool();
}

} // namespace

// The attributes of one entry of the database, however it was read. A missing attribute throws
// "<name> is NULL" located at the entry, as parseAttribute does.
class LegacyDBXParser::Entry
{
public:
    virtual ~Entry() = default;
    virtual QString attribute(const QString& name) const = 0;
    virtual QString located(const QString& message) const = 0;

    bool flag(const QString& name) const { return attribute(name) == QLatin1String("true"); }
};

// A node of a document, or one the reader made for a text, comment or processing instruction.
class LegacyDBXParser::NodeEntry : public Entry
{
public:
    NodeEntry(LegacyDBXParser& parser, const QDomNode& node) : parser(parser), node(node) {}
    QString attribute(const QString& name) const override { return parser.parseAttribute(node, name); }
    QString located(const QString& message) const override { return parser.locatedAt(node, message); }

private:
    LegacyDBXParser& parser;
    const QDomNode& node;
};

// The element the reader stands on, read from its attributes without making a node: a database
// holds tens of thousands of them.
class LegacyDBXParser::StreamedEntry : public Entry
{
public:
    StreamedEntry(LegacyDBXParser& parser, const QXmlStreamReader& reader)
        : parser(parser), attributes(reader.attributes())
    {
    }
    QString attribute(const QString& name) const override
    {
        for (const QXmlStreamAttribute& attribute : attributes) {
            if (attribute.qualifiedName() == name)
                return attribute.value().toString();
        }
        throw located(QString(name + QLatin1String(" is NULL")));
    }
    QString located(const QString& message) const override
    {
        return parser.locatedAtStreamedElement(message);
    }

private:
    LegacyDBXParser& parser;
    const QXmlStreamAttributes attributes;
};

LegacyDBXParser::LegacyDBXParser() = default;

void LegacyDBXParser::setTagManager(TagManager* manager)
{
    tagManager = manager;
}

void LegacyDBXParser::setDeviceManager(IODeviceManager* manager)
{
    deviceManager = manager;
}

// Hands out the list itself, not a copy, so what the caller removes is gone for the parser too.
// The entries are raw pointers that no method here deletes.
QList<Tag*>& LegacyDBXParser::getTagList()
{
    return tagList;
}

const QHash<QString, unsigned int>& LegacyDBXParser::dataTypeNames()
{
    return DataTypeNames;
}

QString LegacyDBXParser::getXSDFilePath()
{
    return QStringLiteral(":/xsd/DBX.xsd");
}

void LegacyDBXParser::parse(const QString& filePath)
{
    validateOrThrow(filePath);
    QFile file(filePath);
    // Streamed rather than loaded: a database of a million tags would cost gigabytes as a DOM.
    const QByteArray data = loadCheckedBytes(file);
    if (!deviceManager)
        throw QStringLiteral("LegacyDBXParser not initialized correctly");
    streamFirstElement(data, QStringLiteral("TagLists"),
                       [this](QXmlStreamReader& reader) { streamChildren(reader, QString()); });
}

void LegacyDBXParser::streamChildren(QXmlStreamReader& reader, const QString& groupPath)
{
    // Each child node in turn as parseChildren sees it in the DOM: groups as groups, every other
    // node (comments, text, processing instructions included) as a tag, whose own child
    // elements are not read.
    streamChildNodes(
            reader, [&](const QDomNode& node) { parseTag(NodeEntry(*this, node), groupPath); },
            [&](QXmlStreamReader& element) {
                // Each entry is gone before the reader moves on, so that the reader's attributes
                // are not shared when it overwrites them.
                if (element.qualifiedName() == QLatin1String("Group")) {
                    const QString path = groupPathOf(StreamedEntry(*this, element), groupPath);
                    streamChildren(element, path);
                } else {
                    parseTag(StreamedEntry(*this, element), groupPath);
                    element.skipCurrentElement();
                }
            });
}

QString LegacyDBXParser::groupPathOf(const Entry& group, const QString& parentPath)
{
    const QString name = group.attribute(QStringLiteral("Name"));
    return parentPath.isEmpty() ? name : parentPath + QLatin1Char('.') + name;
}

// A null node has no children, so a document without the list adds no tags.
void LegacyDBXParser::parseTagList(const QDomNode& tagLists)
{
    parseChildren(tagLists, QString());
}

void LegacyDBXParser::parseGroup(const QDomNode& group, QString groupPath)
{
    parseChildren(group, groupPathOf(NodeEntry(*this, group), groupPath));
}

void LegacyDBXParser::parseChildren(const QDomNode& parent, const QString& groupPath)
{
    // Every node that is not a group is read as a tag, comments included.
    forEachChildNode(parent, [&](const QDomNode& child) {
        if (child.nodeName() == QLatin1String("Group"))
            parseGroup(child, groupPath);
        else
            parseTag(child, groupPath);
    });
}

void LegacyDBXParser::parseTag(const QDomNode& tag, const QString& groupPath)
{
    parseTag(NodeEntry(*this, tag), groupPath);
}

void LegacyDBXParser::parseTag(const Entry& tag, const QString& groupPath)
{
    QString name = tag.attribute(QStringLiteral("Name"));
    if (!groupPath.isEmpty())
        name = groupPath + QLatin1Char('.') + name;
    name = name.toLower();

    const auto code = DataTypeNames.constFind(tag.attribute(QStringLiteral("DataType")));
    if (code == DataTypeNames.constEnd())
        throw tag.located(QStringLiteral("Unknown Tag Data Type"));
    const unsigned int type = *code;

    QVariant initValue(tag.attribute(QStringLiteral("InitValue")));
    if (TagDataType::isNumeric(type))
        initValue.convert(QMetaType::Double);
    if (!initValue.convert(TagDataType::metaType(type)))
        throw tag.located(QStringLiteral("Tag Type cannot be converted"));

    const bool save = tag.flag(QStringLiteral("SaveElement"));
    const QString address = tag.attribute(QStringLiteral("Address"));

    // Held until it is in the list: a missing "Device" or "RealPoint" throws after creation.
    std::unique_ptr<Tag> created;
    if (type == TagDataType::Bool) {
        created.reset(new DigitalTag(name, type, initValue, save, address));
    } else if (type == TagDataType::String) {
        const unsigned int length = tag.attribute(QStringLiteral("Length")).toUInt();
        created.reset(new StringTag(name, type, initValue, save, address, length));
    } else {
        created.reset(createAnalogTag(tag, name, type, initValue, save, address));
    }

    const QString device = tag.attribute(QStringLiteral("Device"));
    QString devicePart = device.section(QLatin1Char('.'), 0, 0);
    const int dot = device.indexOf(QLatin1Char('.'));
    const QString stationPart = dot < 0 ? QString() : device.mid(dot + 1);
    if (!tag.flag(QStringLiteral("RealPoint")) || forceVirtual())
        devicePart = QStringLiteral("Virtual");
    created->setDevice(deviceManager->getDevice(devicePart.toLower(), stationPart.toLower()));

    tagList.append(created.release());
}

Tag* LegacyDBXParser::createAnalogTag(const Entry& tag, const QString& name, unsigned int type,
                                      QVariant& initValue, bool save, const QString& address)
{
    const QString engMinText = tag.attribute(QStringLiteral("EngMin"));
    const QString engMaxText = tag.attribute(QStringLiteral("EngMax"));
    const double engMin = engMinText.toDouble();
    const double engMax = engMaxText.toDouble();
    const bool clipping = tag.flag(QStringLiteral("ClippingMode"));

    bool scale = false;
    double factor = 0;
    double offset = 0;
    if (tag.flag(QStringLiteral("SetScale"))) {
        if (tag.flag(QStringLiteral("ScaleMode"))) {
            scale = true;
            factor = tag.attribute(QStringLiteral("ScaleFactor")).toDouble();
            offset = tag.attribute(QStringLiteral("ScaleOffset")).toDouble();
        } else {
            const QString rawMinText = tag.attribute(QStringLiteral("RawMin"));
            const QString rawMaxText = tag.attribute(QStringLiteral("RawMax"));
            // A raw range written exactly as the engineering range means no scaling at all.
            if (rawMinText != engMinText || rawMaxText != engMaxText) {
                const double rawMin = rawMinText.toDouble();
                const double rawMax = rawMaxText.toDouble();
                // Written so that a NaN bound fails too; so does a span no double holds, and an
                // engineering range that leaves no finite factor.
                const double rawSpan = rawMax - rawMin;
                if (!(rawMin < rawMax) || !qIsFinite(rawSpan))
                    throw tag.located(QStringLiteral("Illegal input range"));
                scale = true;
                factor = (engMax - engMin) / rawSpan;
                offset = engMax - rawMax * factor;
                if (!qIsFinite(factor) || !qIsFinite(offset))
                    throw tag.located(QStringLiteral("Illegal input range"));
                if (qAbs(offset) <= OffsetEpsilon)
                    offset = 0;
            }
        }
    }
    return new AnalogTag(name, type, initValue, save, address, engMin, engMax, clipping, scale,
                         factor, offset);
}

} // namespace orvan
