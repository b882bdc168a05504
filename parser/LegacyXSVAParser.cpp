#include "LegacyXSVAParser.h"

#include "tags/TagManager.h"

#include <QFile>
#include <QStringList>

namespace orvan {

LegacyXSVAParser::LegacyXSVAParser()
    : errorSlots(ErrorSlotCount)
{
}

LegacyXSVAParser::~LegacyXSVAParser() = default;

void LegacyXSVAParser::setTagManager(TagManager* tagManager)
{
    this->tagManager = tagManager;
}

QString LegacyXSVAParser::getXSDFilePath()
{
    return QStringLiteral(":/xsd/XSVA.xsd");
}

void LegacyXSVAParser::parse(const QString& filePath)
{
    QFile file(filePath);
    loadDocument(file);
    // Without the registry the assignments would have nowhere to go.
    if (!tagManager)
        throw QStringLiteral("LegacyXSVAParser not initialized correctly");

    const QDomNode digitalList = firstElement(QStringLiteral("DTagLists"));
    const QDomNode stringList = firstElement(QStringLiteral("STagLists"));
    const int digitalCount = parseIntAttribute(digitalList, QStringLiteral("values"));
    const int stringCount = parseIntAttribute(stringList, QStringLiteral("values"));
    // Summed wide: two counts near the int limits would overflow and could wrap to 0.
    if (qint64(digitalCount) + stringCount == 0) {
        qWarning("No error alarm tags");
        return;
    }

    // The string list comes second, so it wins a slot that both lists name.
    if (digitalCount != 0)
        parseTagList(digitalList);
    if (stringCount != 0)
        parseTagList(stringList);

    QStringList errorTags;
    for (const QString& name : qAsConst(errorSlots)) {
        if (!name.isEmpty())
            errorTags.append(name);
    }
    tagManager->setErrorTags(errorTags);
    file.close();
}

void LegacyXSVAParser::parseTagList(const QDomNode& list)
{
    forEachChildNode(list, [this](const QDomNode& node) {
        const int address = parseIntAttribute(node, QStringLiteral("Address"));
        const QString name = parseAttribute(node, QStringLiteral("TagName")).toLower();
        if (address >= 0 && address < ErrorSlotCount)
            errorSlots[address] = name;
    });
}

} // namespace orvan
