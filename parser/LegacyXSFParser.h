#pragma once

#include "LegacyBaseFileParser.h"

#include <QHash>

namespace orvan {

class StringTable;

// Reads the string table file into the runtime's StringTable: the groups with their rows and
// texts, then the font of each language column from the project's font map.
class LegacyXSFParser : public LegacyBaseFileParser
{
public:
    LegacyXSFParser();
    ~LegacyXSFParser() override;

    void setStringTable(StringTable* table);
    void setMultiLanguageFonts(QHash<int, QString>* fonts);

    void parse(const QString& filePath) override;
    QString getXSDFilePath() override;

    void parseTableGroups(const QDomNode& node);
    void parseSingleColumnGroup(const QDomNode& group);
    void parseSingleColumnRow(const QDomNode& row, int group);
    void parseSingleColumnRowText(const QDomNode& text, int group, int row);
    void parseMultiColumnGroup(const QDomNode& group);
    void parseMultiColumnRow(const QDomNode& row, int group);
    void parseMultiColumnRowText(const QDomNode& text, int group, int row);
    void parseLanguages(const QDomNode& node);
    void parseLanguageColumn(const QDomNode& column);

private:
    // The table every insertion goes to; throws when none was set.
    StringTable& table() const;

    StringTable* stringTable = nullptr;
    QHash<int, QString>* multiLanguageFonts = nullptr;
};

} // namespace orvan
