// Page links: another page of the project, or a container of all base or popup pages, parsed
// by a nested parser and shown in the link's rectangle.

#include "LegacyPageLinkXPGParser.h"
#include "LegacyXPGParser.h"
#include "PageDocuments.h"
#include "ParserLogging.h"

#include "gui/GUIFactory.h"
#include "gui/MultiPage.h"
#include "gui/Page.h"
#include "subscriptions/GUISubscription.h"
#include "subscriptions/SinglePageLinkSubscription.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QQuickItem>

namespace orvan {

namespace {

bool isInside(const QString& directory, const QString& filePath)
{
    // Resolved paths, so that neither ".." nor a symbolic link leads out.
    const QFileInfo directoryInfo(directory);
    const QString root = directoryInfo.canonicalFilePath().isEmpty()
        ? QDir::cleanPath(directoryInfo.absoluteFilePath())
        : directoryInfo.canonicalFilePath();
    const QFileInfo file(filePath);
    const QString resolved = file.exists() ? file.canonicalFilePath() : QDir::cleanPath(file.absoluteFilePath());
    return resolved.startsWith(root + QLatin1Char('/'));
}

} // namespace

GUIObject* LegacyXPGParser::parsePageLinkDetails(const QDomNode& details, QQuickItem& parentItem, int x, int y,
                                                 int w, int h, int index)
{
    if (!basePageIndexMap || !popupPageIndexMap)
        throw QStringLiteral("Pages are not indexed to create a page link");
    const QString controlType = parseAttribute(details, QStringLiteral("ControlType"));
    if (controlType == QLatin1String("SinglePageTag") || controlType == QLatin1String("AlwaysVisible"))
        return parseSinglePageLinkDetails(details, parentItem, x, y, w, h, index);
    if (controlType == QLatin1String("MultiPageTag"))
        return parseMultiPageLinkDetails(details, parentItem, x, y, w, h, index);
    return nullptr;
}

GUIObject* LegacyXPGParser::parseSinglePageLinkDetails(const QDomNode& details, QQuickItem& parentItem, int x,
                                                       int y, int w, int h, int index)
{
    const int depth = getPageLinkDepth();
    if (!buildsPageLinks())
        return nullptr;

    const QString backgroundShow = parseAttribute(details, QStringLiteral("BackgroundShow"));
    const QString pageType = parseAttribute(details, QStringLiteral("PageType"));
    const QString controlType = parseAttribute(details, QStringLiteral("ControlType"));
    if (parseAttribute(details, QStringLiteral("UsePosCtrl")) == QLatin1String("true"))
        positionControlledPageLinks.insert(index);
    if (controlType == QLatin1String("SinglePageTag"))
        pageLinkActionTypes.insert(index, parseAttribute(details, QStringLiteral("ActionType")));

    const int pageNumber = parseIntAttribute(details, QStringLiteral("PageNum"));
    const QHash<int, QString>& pages = pageLinkList(pageType);
    const auto linked = pages.constFind(pageNumber);
    if (linked == pages.constEnd())
        return nullptr;

    Page* page = parsePageLink(linked.value(), depth + 1, parentItem);
    if (!page)
        return nullptr;
    if (backgroundShow == QLatin1String("invisible"))
        page->setBackgroundColor(Qt::transparent);
    // A page waits hidden until it is opened; a linked one shows with its host.
    page->setVisible(true);
    setupPageLinkPage(*page, x, y, w, h, index);
    return page;
}

GUIObject* LegacyXPGParser::parseMultiPageLinkDetails(const QDomNode& details, QQuickItem& parentItem, int x,
                                                      int y, int w, int h, int index)
{
    const int depth = getPageLinkDepth();
    if (!buildsPageLinks())
        return nullptr;

    const QString backgroundShow = parseAttribute(details, QStringLiteral("BackgroundShow"));
    const QString pageType = parseAttribute(details, QStringLiteral("PageType"));
    if (parseAttribute(details, QStringLiteral("UsePosCtrl")) == QLatin1String("true"))
        positionControlledPageLinks.insert(index);
    const QHash<int, QString>& pages = pageLinkList(pageType);

    const QString typeName = QStringLiteral("multipage");
    auto* container = createObjectAs<MultiPage>(typeName, parentItem);
    container->setBackgroundColor(Qt::transparent);
    container->setObjectParentItem(&parentItem);
    QQuickItem* containerItem = container->getItem();
    if (!containerItem)
        throw noItemMessage(typeName);

    // Every page of the list but the one being parsed, each shown alone when the tag asks.
    for (auto it = pages.cbegin(); it != pages.cend(); ++it) {
        if (it.value() == pageName)
            continue;
        Page* page = parsePageLink(it.value(), depth + 1, *containerItem);
        if (!page)
            continue;
        page->setVisible(false);
        page->setX(0);
        page->setY(0);
        container->insertPage(it.key(), *page);
        if (backgroundShow == QLatin1String("invisible"))
            page->setBackgroundColor(Qt::transparent);
    }
    setupPageLinkPage(*container, x, y, w, h, index);
    return container;
}

Page* LegacyXPGParser::parsePageLink(const QString& linkedPageName, int depth, QQuickItem& parentItem)
{
    const QString filePath = pageLinkFilePath(linkedPageName);
    if (!isInside(projectDirectory, filePath)) {
        qCWarning(XPGParser).noquote() << pageName + QLatin1String(": the linked page") << linkedPageName
                                       << "lies outside the project directory; not opened";
        return nullptr;
    }
    if (!mayEmbedPage())
        return nullptr;

    LegacyPageLinkXPGParser nested(depth);
    configureNestedParser(nested, parentItem);
    // Only a project page's own links honour the preload set; the nested parser has none.
    nested.delayLoadingQml(!preloadPages.contains(linkedPageName.toLower() + QLatin1String(".xpg.xml")));

    // What the nested parser made before a failure is the caller's all the same.
    const auto takeOver = [this, &nested] {
        subscriptions.append(nested.getSubscriptions());
        nested.getSubscriptions().clear();
        // Trend names may repeat: both containers of a name stay.
        QMultiHash<QString, GUIObject*> merged(trendObjects);
        merged.unite(QMultiHash<QString, GUIObject*>(nested.getTrendObjects()));
        trendObjects = merged;
    };
    try {
        nested.parse(filePath);
    } catch (...) {
        takeOver();
        throw;
    }
    takeOver();
    return nested.getPage();
}

void LegacyXPGParser::parsePagelinkVisibleDetails(const QDomNode& details, int objectIndex)
{
    const ControlTarget target = parseControlTarget(details, QStringLiteral("PointVisible"), objectIndex);
    if (!target.isValid())
        return;
    const QString actionType = pageLinkActionTypes.value(objectIndex, QStringLiteral("ShowWhenOn"));
    if (auto* visible = createGUISubscription<SinglePageLinkSubscription>(QStringLiteral("singlepagelink"),
                                                                          target.tagName, *target.object))
        visible->setCondition(actionType != QLatin1String("ShowWhenOff"));
}

void LegacyXPGParser::parsePagelinkNumberDetails(const QDomNode& details, int objectIndex)
{
    const ControlTarget target = parseControlTarget(details, QStringLiteral("PointPageNum"), objectIndex);
    if (target.isValid())
        createGUISubscription<GUISubscription>(QStringLiteral("multipagelink"), target.tagName, *target.object);
}

void LegacyXPGParser::parsePagelinkPositionXDetails(const QDomNode& details, int objectIndex)
{
    parsePagelinkPositionDetails(details, objectIndex, true);
}

void LegacyXPGParser::parsePagelinkPositionYDetails(const QDomNode& details, int objectIndex)
{
    parsePagelinkPositionDetails(details, objectIndex, false);
}

void LegacyXPGParser::parsePagelinkPositionDetails(const QDomNode& details, int objectIndex, bool horizontal)
{
    // Only a link that asked for it moves; the others read nothing here.
    if (!positionControlledPageLinks.contains(objectIndex))
        return;
    const ControlTarget target = parseControlTarget(
        details, horizontal ? QStringLiteral("PointPosX") : QStringLiteral("PointPosY"), objectIndex);
    if (target.isValid())
        createGUISubscription<GUISubscription>(horizontal ? QStringLiteral("xposition") : QStringLiteral("yposition"),
                                               target.tagName, *target.object);
}

void LegacyXPGParser::setupPageLinkPage(Page& linkedPage, int x, int y, int w, int h, int index)
{
    linkedPage.setX(x);
    linkedPage.setY(y);
    linkedPage.setWidth(w);
    linkedPage.setHeight(h);
    objectsByIndex.insert(index, &linkedPage);
}

const QHash<int, QString>& LegacyXPGParser::pageLinkList(const QString& pageType) const
{
    return pageType == QLatin1String("general") ? *basePageIndexMap : *popupPageIndexMap;
}

void LegacyXPGParser::configureNestedParser(LegacyXPGParser& nested, QQuickItem& parentItem)
{
    // Everything but the preload set, as this parser has it (borrowed pointers may be null).
    nested.commandScripts = commandScripts;
    nested.alarmManager = alarmManager;
    nested.dataLoggerManager = dataLoggerManager;
    nested.scriptManager = scriptManager;
    nested.securityManager = securityManager;
    nested.imageProvider = imageProvider;
    nested.guiFactory = guiFactory;
    nested.guiManager = guiManager;
    nested.subscriptionFactory = subscriptionFactory;
    nested.rootQMLParent = &parentItem;
    nested.switchLampImageProperties = switchLampImageProperties;
    nested.multiLanguageSelectorTagName = multiLanguageSelectorTagName;
    nested.stringTable = stringTable;
    nested.basePageIndexMap = basePageIndexMap;
    nested.popupPageIndexMap = popupPageIndexMap;
    nested.modelNames = modelNames;
    nested.inOrderDataLoggerTagNames = inOrderDataLoggerTagNames;
    nested.dataLoggerDisplayNames = dataLoggerDisplayNames;
    nested.pageDocuments = pageDocuments;
    nested.sharedPageLinkPlan = pageLinkPlan();
}

QString LegacyXPGParser::pageLinkFilePath(const QString& linkedPageName) const
{
    return projectDirectory + QLatin1Char('/') + linkedPageName + QLatin1String(".XPG.xml");
}

LegacyXPGParser::PageLinkPlan* LegacyXPGParser::pageLinkPlan()
{
    return sharedPageLinkPlan ? sharedPageLinkPlan : &ownPageLinkPlan;
}

bool LegacyXPGParser::buildsPageLinks()
{
    if (getPageLinkDepth() > LastPageLinkDepth)
        return false;
    PageLinkPlan* plan = pageLinkPlan();
    if (!plan->planned)
        planPageLinks(*plan);
    return getPageLinkDepth() <= plan->lastDepth;
}

bool LegacyXPGParser::mayEmbedPage()
{
    PageLinkPlan* plan = pageLinkPlan();
    if (plan->embedded >= MaximumEmbeddedPages) {
        // Only when even the links of the project page itself are too many.
        if (!plan->capWarned)
            qCWarning(XPGParser).noquote() << plan->projectPage + QLatin1String(": more than") << MaximumEmbeddedPages
                                           << "embedded pages; the remaining page links are not built";
        plan->capWarned = true;
        return false;
    }
    ++plan->embedded;
    return true;
}

void LegacyXPGParser::planPageLinks(PageLinkPlan& plan)
{
    plan.planned = true;
    plan.projectPage = pageName;
    const int depth = getPageLinkDepth();
    for (int lastDepth = LastPageLinkDepth; lastDepth >= depth; --lastDepth) {
        QHash<QString, int> counted;
        if (countEmbeddedPages(document, pageName, depth, lastDepth, counted) > MaximumEmbeddedPages)
            continue;
        plan.lastDepth = lastDepth;
        if (lastDepth < LastPageLinkDepth)
            qCWarning(XPGParser).noquote()
                << pageName + QLatin1String(": its page links would embed more than") << MaximumEmbeddedPages
                << "pages; links are followed" << lastDepth - depth + 1 << "deep only";
        return;
    }
    plan.lastDepth = depth;
}

int LegacyXPGParser::countEmbeddedPages(const QDomDocument& pageDocument, const QString& ownName, int depth,
                                        int lastDepth, QHash<QString, int>& counted)
{
    if (depth > lastDepth)
        return 0;
    int total = 0;
    const QDomNodeList links = pageDocument.elementsByTagName(QStringLiteral("PageLinkDetails"));
    for (int i = 0; i < links.count(); ++i) {
        const QDomElement link = links.item(i).toElement();
        const QString controlType = link.attribute(QStringLiteral("ControlType"));
        const QHash<int, QString>& pages = pageLinkList(link.attribute(QStringLiteral("PageType")));
        QStringList linked;
        if (controlType == QLatin1String("MultiPageTag")) {
            for (const QString& name : pages) {
                if (name != ownName)
                    linked.append(name);
            }
        } else if (controlType == QLatin1String("SinglePageTag") || controlType == QLatin1String("AlwaysVisible")) {
            const auto page = pages.constFind(link.attribute(QStringLiteral("PageNum")).toInt());
            if (page != pages.constEnd())
                linked.append(page.value());
        }
        for (const QString& name : qAsConst(linked)) {
            total += 1 + countPagesBelow(name, depth + 1, lastDepth, counted);
            if (total > MaximumEmbeddedPages)
                return total;
        }
    }
    return total;
}

int LegacyXPGParser::countPagesBelow(const QString& linkedPageName, int depth, int lastDepth,
                                     QHash<QString, int>& counted)
{
    const QString key = linkedPageName + QLatin1Char('\n') + QString::number(depth);
    const auto known = counted.constFind(key);
    if (known != counted.constEnd())
        return known.value();
    int pages = 0;
    const QString filePath = pageLinkFilePath(linkedPageName);
    if (isInside(projectDirectory, filePath)) {
        try {
            const QDomDocument linkedDocument = pageDocuments->document(filePath, &LegacyXPGParser::readPageDocument);
            pages = countEmbeddedPages(linkedDocument, QFileInfo(filePath).baseName(), depth, lastDepth, counted);
        } catch (const QString&) {
            // The build meets the same failure and reports it.
        }
    }
    counted.insert(key, pages);
    return pages;
}

void LegacyXPGParser::loadPageDocument(const QString& filePath)
{
    if (!pageDocuments) {
        ownPageDocuments.reset(new PageDocuments);
        pageDocuments = ownPageDocuments.get();
    }
    document = pageDocuments->document(filePath, &LegacyXPGParser::readPageDocument);
    // Messages about the document locate their element in this file.
    documentPath = filePath;
}

QDomDocument LegacyXPGParser::readPageDocument(const QString& filePath)
{
    LegacyXPGParser reader;
    reader.validateOrThrow(filePath);
    QFile file(filePath);
    reader.loadDocument(file);
    return reader.document;
}

} // namespace orvan
