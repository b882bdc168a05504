/*
 * Fills two maps from page number to page name by running parsePageList once per list, so base
 * page 3 and popup page 3 can both exist.
 */
#include "LegacyPGSParser.h"

#include <QFile>

namespace orvan {

LegacyPGSParser::LegacyPGSParser() = default;
LegacyPGSParser::~LegacyPGSParser() = default;

QString LegacyPGSParser::getXSDFilePath()
{
    return QStringLiteral(":/xsd/PGS.xsd");
}

void LegacyPGSParser::parse(const QString& filePath)
{
    validateOrThrow(filePath);
    QFile file(filePath);
    loadDocument(file);
    // Keypad pages are not numbered for navigation; their list is not read.
    parsePageList(firstElement(QStringLiteral("BasePageList")), basePagesIndices);
    parsePageList(firstElement(QStringLiteral("PopupPageList")), popupPagesIndices);
}

void LegacyPGSParser::parsePageList(const QDomNode& list, QHash<int, QString>& indices)
{
    forEachChildNode(list, [this, &indices](const QDomNode& page) {
        const int number = parseIntAttribute(page, QStringLiteral("key"));
        // A number that occurs twice in one list keeps the last name read, because insert replaces
        // the earlier value.
        indices.insert(number, parseAttribute(page, QStringLiteral("value")));
    });
}

} // namespace orvan
