#pragma once

#include "LegacyBaseFileParser.h"

#include <QHash>
#include <QSet>
#include <QUuid>

namespace orvan {

// Reads the project file: start page, window size, UUID, buzzer, the language selector tag,
// the font of each language column and the pages whose QML is created at load time.
class LegacyXPRParser : public LegacyBaseFileParser
{
public:
    LegacyXPRParser();

    void parse(const QString& filePath) override;
    QString getXSDFilePath() override;

    // Reads only the UUID of the root element, without building a DOM.
    QUuid parseUUID(const QString& filePath);

    QString getInitPageName() const;
    QString getMultiLanguageSelectorTagName() const;
    // The parser's own map: valid while the parser lives.
    QHash<int, QString>* getMultiLanguageFonts();
    QSet<QString> getPreloadPages() const;
    int getWindowWidth() const;
    int getWindowHeight() const;
    QUuid getUUID() const;

private:
    void parseInitPageName(const QDomNode& root);
    void parseResolution(const QDomNode& root);
    void parseUUID(const QDomNode& root);
    void parseBuzzParam(const QDomNode& root);
    void parseMultiLanguageSetting(const QDomNode& langCtlTag);
    void parseFonts(const QDomNode& fonts);
    void parsePreloadPage(const QDomElement& page);

    QString initPageName;
    QString multiLanguageSelectorTagName;
    QHash<int, QString> multiLanguageFonts;
    QSet<QString> preloadPages;
    int windowWidth = 0;
    int windowHeight = 0;
    QUuid uuid;
};

} // namespace orvan
