/*
 * Reads an XPR project file in two ways. The full parse validates the file, loads it as a DOM,
 * copies settings into fields that the getters return, and switches the buzzer on or off along the
 * way. The UUID lookup by path validates too, but then streams only as far as the root element and
 * leaves the stored fields alone.
 */
#include "LegacyXPRParser.h"

#include "buzzer/BuzzerHandler.h"

#include <QFile>
#include <QXmlStreamReader>

namespace orvan {

namespace {
// Both the full parse and the streaming UUID lookup match this name, so the two accept the same
// root.
const QString RootElement = QStringLiteral("ZolmetProjectFile");
constexpr int FontColumns = 10;
} // namespace

LegacyXPRParser::LegacyXPRParser() = default;

QString LegacyXPRParser::getXSDFilePath()
{
    // The ":/" prefix makes this a Qt resource path, so the schema is built into the program.
    return QStringLiteral(":/xsd/XPR.xsd");
}

void LegacyXPRParser::parse(const QString& filePath)
{
    // Runs before anything is stored, so an exception here leaves the fields and the buzzer as
    // they were.
    validateOrThrow(filePath);
    QFile file(filePath);
    loadDocument(file);

    const QDomNode root = firstElement(RootElement);
    parseInitPageName(root);
    parseResolution(root);
    parseUUID(root);
    parseBuzzParam(root);
    parseMultiLanguageSetting(firstElement(QStringLiteral("LangCtlTag")));
    parseFonts(firstElement(QStringLiteral("Fonts")));
    forEachChildElement(firstElement(QStringLiteral("PreloadPages")),
                        [this](const QDomElement& page) { parsePreloadPage(page); });
}

QUuid LegacyXPRParser::parseUUID(const QString& filePath)
{
    validateOrThrow(filePath);
    QFile file(filePath);
    checkFileSuccessful(file);

    QXmlStreamReader reader(&file);
    // atEnd() also turns true on a read error, so malformed XML ends the loop and yields a null
    // UUID.
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::StartElement:
            // The name as written, prefix included, as the full parse finds the root.
            if (reader.qualifiedName() != RootElement)
                return QUuid();
            // A missing or malformed attribute also gives a null UUID, since fromString() does not
            // throw.
            return QUuid::fromString(reader.attributes().value(QLatin1String("UUID")));
        case QXmlStreamReader::DTD:
            // Project files carry no DTD; one here could only feed entities into the UUID.
            return QUuid();
        default:
            break;
        }
    }
    return QUuid();
}

void LegacyXPRParser::parseInitPageName(const QDomNode& root)
{
    // Lowercasing comes first so that the suffix matches in any case: "Main.XPG" becomes "main". A
    // name without the suffix is kept whole.
    QString name = parseAttribute(root, QStringLiteral("InitPage")).toLower();
    const int suffix = name.indexOf(QLatin1String(".xpg"));
    if (suffix >= 0)
        name.truncate(suffix);
    initPageName = name;
}

void LegacyXPRParser::parseResolution(const QDomNode& root)
{
    windowWidth = parseIntAttribute(root, QStringLiteral("Width"));
    windowHeight = parseIntAttribute(root, QStringLiteral("Height"));
}

void LegacyXPRParser::parseUUID(const QDomNode& root)
{
    uuid = QUuid::fromString(parseAttribute(root, QStringLiteral("UUID")));
}

void LegacyXPRParser::parseBuzzParam(const QDomNode& root)
{
    // The buzzer setting takes effect while the project is still loading.
    BuzzerHandler::instance()->setEnable(parseAttribute(root, QStringLiteral("BeepParam"))
                                         == QLatin1String("1"));
}

void LegacyXPRParser::parseMultiLanguageSetting(const QDomNode& langCtlTag)
{
    multiLanguageSelectorTagName = parseAttribute(langCtlTag, QStringLiteral("TagName")).toLower();
}

void LegacyXPRParser::parseFonts(const QDomNode& fonts)
{
    // Reads FontOffset0 to FontOffset9. An empty column gets no entry, so the keys can have gaps.
    for (int column = 0; column < FontColumns; ++column) {
        const QString font = parseAttribute(fonts, QLatin1String("FontOffset")
                                                   + QString::number(column));
        if (!font.isEmpty())
            multiLanguageFonts.insert(column, font);
    }
}

void LegacyXPRParser::parsePreloadPage(const QDomElement& page)
{
    const QString kind = page.tagName();
    if (kind != QLatin1String("Page") && kind != QLatin1String("PopUp"))
        return;
    // "Main" is stored as "main.xpg.xml"; names differing only in case collapse into one set
    // entry.
    preloadPages.insert(parseAttribute(page, QStringLiteral("Name")).toLower()
                        + QLatin1String(".xpg.xml"));
}

QString LegacyXPRParser::getInitPageName() const
{
    return initPageName;
}

QString LegacyXPRParser::getMultiLanguageSelectorTagName() const
{
    return multiLanguageSelectorTagName;
}

QHash<int, QString>* LegacyXPRParser::getMultiLanguageFonts()
{
    // Points at the parser's own member: callers must not delete it or use it after the parser is
    // gone, and their edits change the parser's data.
    return &multiLanguageFonts;
}

QSet<QString> LegacyXPRParser::getPreloadPages() const
{
    return preloadPages;
}

int LegacyXPRParser::getWindowWidth() const
{
    return windowWidth;
}

int LegacyXPRParser::getWindowHeight() const
{
    return windowHeight;
}

QUuid LegacyXPRParser::getUUID() const
{
    return uuid;
}

} // namespace orvan
