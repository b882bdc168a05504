#include "LegacyXSFParser.h"

#include "strings/StringTable.h"

#include <QFile>
#include <QXmlStreamReader>

namespace orvan {

LegacyXSFParser::LegacyXSFParser() = default;
LegacyXSFParser::~LegacyXSFParser() = default;

void LegacyXSFParser::setStringTable(StringTable* table)
{
    stringTable = table;
}

void LegacyXSFParser::setMultiLanguageFonts(QHash<int, QString>* fonts)
{
    // Only the pointer is kept, so the map must outlive parse() and be filled before it runs.
    multiLanguageFonts = fonts;
}

QString LegacyXSFParser::getXSDFilePath()
{
    return QStringLiteral(":/xsd/XSF.xsd");
}

// Checked at each use, so a missing table shows up at the first group or font, after the file was
// validated and loaded. What is thrown is a QString, which handlers must catch as such.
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
    // Streamed rather than loaded: a table of a million rows would cost gigabytes as a DOM.
    const QByteArray data = loadCheckedBytes(file);
    // Groups first, so column fonts always land on a table that holds its groups. The languages
    // come before the groups in a valid file, so their own pass stops near the start.
    streamFirstElement(data, QStringLiteral("NumberOfTableGroups"),
                       [this](QXmlStreamReader& reader) { streamTableGroups(reader); });
    streamFirstElement(data, QStringLiteral("Languages"),
                       [this](QXmlStreamReader& reader) { streamLanguages(reader); });
}

void LegacyXSFParser::streamTableGroups(QXmlStreamReader& reader)
{
    streamChildNodes(reader, [this, &reader](const QDomNode& group) {
        const QString type = parseAttribute(group, QStringLiteral("Type"));
        if (type == QLatin1String("single"))
            streamGroup(reader, group, true);
        else if (type == QLatin1String("multi"))
            streamGroup(reader, group, false);
        else
            reader.skipCurrentElement();
    });
}

void LegacyXSFParser::streamGroup(QXmlStreamReader& reader, const QDomNode& node, bool singleColumn)
{
    const int group = parseIntAttribute(node, QStringLiteral("GroupIndex"));
    table().createStringGroup(group, singleColumn);
    streamChildNodes(reader, [this, &reader, group, singleColumn](const QDomNode& row) {
        // Any node of a group is a row: one that is no element fails on its "Value".
        const int value = parseIntAttribute(row, QStringLiteral("Value"));
        if (singleColumn)
            streamSingleColumnRow(reader, group, value);
        else
            streamMultiColumnRow(reader, group, value);
    });
}

void LegacyXSFParser::streamSingleColumnRow(QXmlStreamReader& reader, int group, int row)
{
    // One text per row; any further texts and their columns are not part of a single column.
    bool first = true;
    streamChildNodes(reader, [&](const QDomNode& text) {
        if (text.isElement())
            reader.skipCurrentElement();
        if (first)
            insertText(text, group, row, 0);
        first = false;
    });
    if (first)
        insertText(QDomNode(), group, row, 0);
}

void LegacyXSFParser::streamMultiColumnRow(QXmlStreamReader& reader, int group, int row)
{
    streamChildNodes(reader, [this, &reader, group, row](const QDomNode& text) {
        if (text.isElement())
            reader.skipCurrentElement();
        insertText(text, group, row, parseIntAttribute(text, QStringLiteral("col")));
    });
}

void LegacyXSFParser::insertText(const QDomNode& text, int group, int row, int column)
{
    const QString string = parseAttribute(text, QStringLiteral("String"));
    table().insertString(string, group, row, column);
}

void LegacyXSFParser::streamLanguages(QXmlStreamReader& reader)
{
    streamChildNodes(reader, [this, &reader](const QDomNode& column) {
        if (column.isElement())
            reader.skipCurrentElement();
        parseLanguageColumn(column);
    });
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
