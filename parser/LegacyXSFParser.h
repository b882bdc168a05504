#pragma once

#include "LegacyBaseFileParser.h"

#include <QHash>

class QXmlStreamReader;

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


private:
    // The walk over the file's bytes, without a DOM: each child node of a list is read as an
    // entry of it, comments and text included, as the DOM would hand them on.
    void streamTableGroups(QXmlStreamReader& reader);
    void streamGroup(QXmlStreamReader& reader, const QDomNode& group, bool singleColumn);
    void streamSingleColumnRow(QXmlStreamReader& reader, int group, int row);
    void streamMultiColumnRow(QXmlStreamReader& reader, int group, int row);
    void insertText(const QDomNode& text, int group, int row, int column);
    void streamLanguages(QXmlStreamReader& reader);
    void parseLanguageColumn(const QDomNode& column);

    // The table every insertion goes to; throws when none was set.
    StringTable& table() const;

    StringTable* stringTable = nullptr;
    QHash<int, QString>* multiLanguageFonts = nullptr;
};

} // namespace orvan
