#pragma once

#include "LegacyBaseFileParser.h"

#include <QVector>

namespace orvan {

class TagManager;

// Reads the system variable file: assigns tags to the 30 error alarm slots and hands the
// assigned names, in slot order, to the tag registry.
class LegacyXSVAParser : public LegacyBaseFileParser
{
public:
    static constexpr int ErrorSlotCount = 30;

    LegacyXSVAParser();
    ~LegacyXSVAParser() override;

    void setTagManager(TagManager* tagManager);
    void parse(const QString& filePath) override;
    QString getXSDFilePath() override;

private:
    void parseTagList(const QDomNode& list);

    TagManager* tagManager = nullptr;
    // Kept across parse() calls: a second file only overwrites the slots it names.
    QVector<QString> errorSlots;
};

} // namespace orvan
