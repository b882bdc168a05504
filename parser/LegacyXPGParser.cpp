/*
 * Drives the reading of one page file and holds the set-up and lookups that the other parse steps
 * share. The setters only store what they are given, so they have to be called before parse, which
 * makes the page first, then its tag list, its objects and its switch lamps. Tags and objects are
 * afterwards found by their index in the file.
 */
#include "LegacyXPGParser.h"
#include "PageDocuments.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace orvan {

LegacyXPGParser::LegacyXPGParser()
{
    // The keys are matched exactly, case included: "interest" is found, "Interest" is not.
    alarmColumnTypes = {
        { QStringLiteral("Alarm Time"), AlarmColumn::AlarmTime },
        { QStringLiteral("Device"), AlarmColumn::Device },
        { QStringLiteral("Value"), AlarmColumn::Value },
        { QStringLiteral("Alarm Status"), AlarmColumn::AlarmStatus },
        { QStringLiteral("Alarm Description"), AlarmColumn::AlarmDescription },
        { QStringLiteral("Ack Time"), AlarmColumn::AckTime },
        { QStringLiteral("Clear Time"), AlarmColumn::ClearTime },
        { QStringLiteral("interest"), AlarmColumn::Interest },
    };
}

LegacyXPGParser::~LegacyXPGParser() = default;

void LegacyXPGParser::parse(const QString& filePath)
{
    // Without a root item the file is not even opened, and the results stay empty with no error.
    if (!rootQMLParent)
        return;

    const QFileInfo info(filePath);
    projectDirectory = info.absolutePath();
    loadPageDocument(filePath);

    // Set before the parse steps because parseAttribute puts it into its messages. baseName stops
    // at the first dot, so "Main.v2.xpg" gives "Main".
    pageName = info.baseName();
    fileInfo = info;

    parseFileInfo();
    // Has to come before the objects, whose controls name their tags by index into this list.
    parseTagList();
    // A page file without "FileInformation" makes no page, so there is nothing to fill.
    if (pageItem) {
        parseObjectList(*pageItem);
        parseSwitchInfos(*pageItem);
    }
}

QString LegacyXPGParser::parseAttribute(const QDomNode& node, const QString& name)
{
    // A comment has no attributes, so without this check it would be reported as a missing
    // attribute.
    refuseComment(node, pageName + QLatin1String(": "));
    const QDomNode attribute = node.attributes().namedItem(name);
    // Only an absent attribute throws; one that is present but empty passes as an empty string.
    if (attribute.isNull())
        throw locatedAt(node, QString(pageName + QLatin1Char(':') + node.nodeName() + QLatin1Char(':')
                                      + name + QLatin1String(" is NULL")));
    return attribute.nodeValue();
}

QString LegacyXPGParser::getXSDFilePath()
{
    return QStringLiteral(":/xsd/XPG.xsd");
}

void LegacyXPGParser::parseFileInfo()
{
    const QDomNodeList infos = document.elementsByTagName(QStringLiteral("FileInformation"));
    for (int i = 0; i < infos.count(); ++i) {
        const QDomNode info = infos.item(i);
        // Goes first, since the two script steps work on the page and need it to exist.
        parseBasicFileInfo(info);
        parseOpenScript(info);
        parseCloseScript(info);
    }
}

Page* LegacyXPGParser::parsePageType(const QString& pageType)
{
    // Only the exact text "Base" makes a normal page; any other value, "base" included, makes a
    // popup.
    if (pageType == QLatin1String("Base"))
        return createNormalPage();
    return createPopupPage();
}

// Depth of a project page. A parser for embedded pages has to override this with its own depth, or
// the nesting limit would never be reached.
int LegacyXPGParser::getPageLinkDepth()
{
    return 0;
}

void LegacyXPGParser::insertCommandScripts(const QHash<int, Script*>& scripts)
{
    // Copies the table but shares the scripts: entries the caller adds later are not seen here.
    commandScripts = scripts;
}

void LegacyXPGParser::setAlarmManager(AlarmManager& manager)
{
    alarmManager = &manager;
}

void LegacyXPGParser::setDataLoggerManager(DataLoggerManager& manager)
{
    dataLoggerManager = &manager;
}

void LegacyXPGParser::setScriptManager(ScriptManager& manager)
{
    scriptManager = &manager;
}

void LegacyXPGParser::setSecurityManager(SecurityManager* manager)
{
    securityManager = manager;
}

void LegacyXPGParser::setImageProvider(ImageProvider* provider)
{
    imageProvider = provider;
}

void LegacyXPGParser::setGUIFactory(GUIFactory& factory)
{
    guiFactory = &factory;
}

void LegacyXPGParser::setGUIManager(GUIManager& manager)
{
    guiManager = &manager;
}

void LegacyXPGParser::setSubscriptionFactory(SubscriptionFactory& factory)
{
    subscriptionFactory = &factory;
}

void LegacyXPGParser::setRootQMLParent(QQuickItem& parent)
{
    rootQMLParent = &parent;
}

void LegacyXPGParser::setSwitchLampImageProperties(QHash<int, ImageProperties*>& images)
{
    // Keeps the address, not a copy, so changes to the caller's table show up here and the other
    // way round.
    switchLampImageProperties = &images;
}

void LegacyXPGParser::setMultiLanguageSelectorTagName(const QString& tagName)
{
    multiLanguageSelectorTagName = tagName;
}

void LegacyXPGParser::setStringTable(StringTable* table)
{
    stringTable = table;
}

void LegacyXPGParser::setBasePageIndexMap(QHash<int, QString>& map)
{
    basePageIndexMap = &map;
}

void LegacyXPGParser::setPopupPageIndexMap(QHash<int, QString>& map)
{
    popupPageIndexMap = &map;
}

void LegacyXPGParser::setModelNames(QStringList& names)
{
    modelNames = &names;
}

void LegacyXPGParser::setInOrderDataLoggerTagNames(const QList<QStringList>& tagNames)
{
    inOrderDataLoggerTagNames = tagNames;
}

void LegacyXPGParser::setDataLoggerDisplayNames(const QList<QStringList>& displayNames)
{
    dataLoggerDisplayNames = displayNames;
}

void LegacyXPGParser::delayLoadingQml(bool delay)
{
    delayLoading = delay;
}

void LegacyXPGParser::setPreloadMap(const QSet<QString>& preload)
{
    preloadPages = preload;
}

// Uses a shared_ptr with an empty owner, so both overloads fill the same member and letting go of
// it never deletes the caller's object.
void LegacyXPGParser::setPageDocuments(PageDocuments& documents)
{
    // Borrowed: the caller keeps it for as long as the parser uses it.
    pageDocuments = std::shared_ptr<PageDocuments>(std::shared_ptr<PageDocuments>(), &documents);
}

void LegacyXPGParser::setPageDocuments(std::shared_ptr<PageDocuments> documents)
{
    pageDocuments = std::move(documents);
}

void LegacyXPGParser::setLinkedPageAdopter(LinkedPageAdopter adopter)
{
    linkedPageAdopter = std::move(adopter);
}

QString LegacyXPGParser::findTagNameByIndex(int index) const
{
    return tagNames.value(index);
}

int LegacyXPGParser::findTagDataTypeByIndex(int index) const
{
    // An unknown index gives 0, which can't be told apart from a tag stored with type 0.
    return tagDataTypes.value(index, 0);
}

GUIObject* LegacyXPGParser::findGUIObjectByIndex(int index) const
{
    // Null when no object is entered under the index, so callers have to check.
    return objectsByIndex.value(index, nullptr);
}

} // namespace orvan
