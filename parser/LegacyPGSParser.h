#pragma once

#include "LegacyBaseFileParser.h"

#include <QHash>

namespace orvan {

// Reads the page list: page number to page name, for base pages and for popups. The page
// parsers keep pointers to the two maps, so the parser lives until the pages are read.
class LegacyPGSParser : public LegacyBaseFileParser
{
public:
    LegacyPGSParser();
    ~LegacyPGSParser() override;

    void parse(const QString& filePath) override;
    QString getXSDFilePath() override;

    QHash<int, QString>* getBasePagesIndices() { return &basePagesIndices; }
    QHash<int, QString>* getPopupPagesIndices() { return &popupPagesIndices; }

private:
    void parsePageList(const QDomNode& list, QHash<int, QString>& indices);

    QHash<int, QString> basePagesIndices;
    QHash<int, QString> popupPagesIndices;
};

} // namespace orvan
