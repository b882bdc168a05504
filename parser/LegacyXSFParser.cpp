#include "LegacyXSFParser.h"

#include "strings/StringTable.h"

#include <QFile>

namespace orvan {

LegacyXSFParser::LegacyXSFParser() = default;
LegacyXSFParser::~LegacyXSFParser() = default;

void LegacyXSFParser::setStringTable(StringTable* table)
{
    stringTable = table;
}

void LegacyXSFParser::setMultiLanguageFonts(QHash<int, QString>* fonts)
{
    multiLanguageFonts = fonts;
}

QString LegacyXSFParser::getXSDFilePath()
{
    return QStringLiteral(":/xsd/XSF.xsd");
}

StringTable& LegacyXSFParser::table() const
{
    if (!stringTable)
        throw QStringLiteral("StringTable instance does not exist");
    return *stringTable;
}

void LegacyXSFParser::parse(const QString& filePath)
{
    validateOrThrow(filePath);
    QFile file(filePath);
    loadDocument(file);
    // Groups first, so column fonts always land on a table that holds its groups.
    parseTableGroups(firstElement(QStringLiteral("NumberOfTableGroups")));
    parseLanguages(firstElement(QStringLiteral("Languages")));
}

void LegacyXSFParser::parseTableGroups(const QDomNode& node)
{
    forEachChildNode(node, [this](const QDomNode& group) {
        const QString type = parseAttribute(group, QStringLiteral("Type"));
        if (type == QLatin1String("single"))
            parseSingleColumnGroup(group);
        else if (type == QLatin1String("multi"))
            parseMultiColumnGroup(group);
    });
}

void LegacyXSFParser::parseSingleColumnGroup(const QDomNode& node)
{
    const int group = parseIntAttribute(node, QStringLiteral("GroupIndex"));
    table().createStringGroup(group, true);
    forEachChildNode(node, [this, group](const QDomNode& row) { parseSingleColumnRow(row, group); });
}

void LegacyXSFParser::parseSingleColumnRow(const QDomNode& node, int group)
{
    const int row = parseIntAttribute(node, QStringLiteral("Value"));
    // One text per row; any further texts and their columns are not part of a single column.
    parseSingleColumnRowText(node.firstChild(), group, row);
}

void LegacyXSFParser::parseSingleColumnRowText(const QDomNode& text, int group, int row)
{
    const QString string = parseAttribute(text, QStringLiteral("String"));
    table().insertString(string, group, row, 0);
}

void LegacyXSFParser::parseMultiColumnGroup(const QDomNode& node)
{
    const int group = parseIntAttribute(node, QStringLiteral("GroupIndex"));
    table().createStringGroup(group, false);
    forEachChildNode(node, [this, group](const QDomNode& row) { parseMultiColumnRow(row, group); });
}

void LegacyXSFParser::parseMultiColumnRow(const QDomNode& node, int group)
{
    const int row = parseIntAttribute(node, QStringLiteral("Value"));
    forEachChildNode(node, [this, group, row](const QDomNode& text) {
        parseMultiColumnRowText(text, group, row);
    });
}

void LegacyXSFParser::parseMultiColumnRowText(const QDomNode& text, int group, int row)
{
    const int column = parseIntAttribute(text, QStringLiteral("col"));
    const QString string = parseAttribute(text, QStringLiteral("String"));
    table().insertString(string, group, row, column);
}

void LegacyXSFParser::parseLanguages(const QDomNode& node)
{
    forEachChildNode(node, [this](const QDomNode& column) { parseLanguageColumn(column); });
}

void LegacyXSFParser::parseLanguageColumn(const QDomNode& node)
{
    const int language = parseIntAttribute(node, QStringLiteral("Language"));
    const int column = parseIntAttribute(node, QStringLiteral("index"));
    // The column's name, where the file gives one, lets the panel speak that language.
    const QString name = node.toElement().attribute(QStringLiteral("Name"));
    if (!name.isEmpty())
        table().insertColumnName(name, column);
    if (!multiLanguageFonts)
        return;
    const QString font = multiLanguageFonts->value(language);
    if (!font.isEmpty())
        table().insertColumnFont(font, column);
}

} // namespace orvan
