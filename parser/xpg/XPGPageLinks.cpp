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
#include <QSet>

#include <algorithm>
#include <exception>
#include <memory>

namespace orvan {

// Turns a page link into a page object of its host by running a nested parser over the linked
// file, at once or, for some pages of a container, when they are first shown. The builders
// register their result under the object index, and the visibility, number and position methods
// then create tag subscriptions using what was recorded under that index. One plan, shared with
// the nested parsers, limits how deep links are followed and how many pages are embedded. It is
// drawn up from outlines of the linked files before the first link is built.
GUIObject* LegacyXPGParser::parsePageLinkDetails(const QDomNode& details, QQuickItem& parentItem, int x, int y,
                                                 int w, int h, int index)
{
    // Both maps are needed from here on, because pageLinkList dereferences one or the other
    // without a check of its own.
    if (!basePageIndexMap || !popupPageIndexMap)
        throw QStringLiteral("Pages are not indexed to create a page link");
    const QString controlType = parseAttribute(details, QStringLiteral("ControlType"));
    if (controlType == QLatin1String("SinglePageTag") || controlType == QLatin1String("AlwaysVisible"))
        return parseSinglePageLinkDetails(details, parentItem, x, y, w, h, index);
    if (controlType == QLatin1String("MultiPageTag"))
        return parseMultiPageLinkDetails(details, parentItem, x, y, w, h, index);
    // A control type outside these three gives no object, and linkedPageNames likewise counts no
    // page for it.
    return nullptr;
}

// Returns null, with nothing in objectsByIndex, when the link lies too deep, its number is not in
// the list or the page may not be opened. A parse error is not caught here but passed on to the
// caller.
GUIObject* LegacyXPGParser::parseSinglePageLinkDetails(const QDomNode& details, QQuickItem& parentItem, int x,
                                                       int y, int w, int h, int index)
{
    const int depth = getPageLinkDepth();
    // Asked before anything is recorded, so a link beyond the depth limit leaves no trace under
    // its index. The first call also draws up the plan.
    if (!buildsPageLinks())
        return nullptr;

    const QString backgroundShow = parseAttribute(details, QStringLiteral("BackgroundShow"));
    const QString pageType = parseAttribute(details, QStringLiteral("PageType"));
    const QString controlType = parseAttribute(details, QStringLiteral("ControlType"));
    // parsePagelinkPositionDetails looks the index up in this set, so the link itself has to be
    // parsed before its position settings.
    if (parseAttribute(details, QStringLiteral("UsePosCtrl")) == QLatin1String("true"))
        positionControlledPageLinks.insert(index);
    // An AlwaysVisible link stores no action type; parsePagelinkVisibleDetails then falls back to
    // ShowWhenOn.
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
    // Done after the parse, so that it replaces whatever background the page took from its own
    // file.
    if (backgroundShow == QLatin1String("invisible"))
        page->setBackgroundColor(Qt::transparent);
    // A page waits hidden until it is opened; a linked one shows with its host.
    page->setVisible(true);
    setupPageLinkPage(*page, x, y, w, h, index);
    return page;
}

// Builds a container holding the whole base or popup list. Pages that can wait are registered as
// functions that build them later; the others are parsed here and inserted hidden.
GUIObject* LegacyXPGParser::parseMultiPageLinkDetails(const QDomNode& details, QQuickItem& parentItem, int x,
                                                      int y, int w, int h, int index)
{
    const int depth = getPageLinkDepth();
    // Has to come before the container is created, or a link that is too deep would leave an empty
    // container behind.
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
    // The item is dereferenced below as the parent of every linked page, so a container without
    // one cannot be used.
    if (!containerItem)
        throw noItemMessage(typeName);

    // Every page of the list but the one being parsed, each shown alone when the tag asks. In
    // ascending page numbers, as the container starts on the first page it is given: the same
    // page on every run, whatever order the hash holds them in.
    const bool transparent = backgroundShow == QLatin1String("invisible");
    // Stays null until the first deferred page. All deferred pages of this container then share
    // one configured parser, which the stored functions keep alive after this method returns.
    std::shared_ptr<LegacyPageLinkXPGParser> waitingSetup;
    QList<int> numbers = pages.keys();
    std::sort(numbers.begin(), numbers.end());
    for (int number : qAsConst(numbers)) {
        const QString linkedName = pages.value(number);
        if (linkedName == pageName)
            continue;
        if (defersLinkedPage(linkedName)) {
            // Takes the page's place in the embedding budget now, although it is built later;
            // buildWaitingPageLink does not count it again.
            if (!opensLinkedPage(linkedName))
                continue;
            // Read and validated now, so that a broken page file fails this page as it would
            // when built; the copy is made from the kept document when first shown.
            pageDocuments->document(pageLinkFilePath(linkedName), &LegacyXPGParser::readPageDocument);
            if (!waitingSetup) {
                waitingSetup = std::make_shared<LegacyPageLinkXPGParser>(depth + 1);
                configureNestedParser(*waitingSetup, *containerItem);
                // configureNestedParser leaves the project directory out. This parser never parses
                // a file itself, yet buildWaitingPageLink needs the directory to form the path of
                // the linked page.
                waitingSetup->projectDirectory = projectDirectory;
                // Inside the check for the first deferred page, so a container is listed once
                // however many of its pages wait.
                waitingPageLinks.append(container);
            }
            // Captures the shared parser and copies of the name and the flag, and nothing of this
            // parser, which may be gone by the time the page is shown.
            container->insertDeferredPage(number, [waitingSetup, linkedName, transparent](QQuickItem& pageArea) {
                return waitingSetup->buildWaitingPageLink(linkedName, pageArea, transparent);
            });
            continue;
        }
        Page* page = parsePageLink(linkedName, depth + 1, *containerItem);
        if (!page)
            continue;
        placeInMultiPage(*page, transparent);
        container->insertPage(number, *page);
    }
    setupPageLinkPage(*container, x, y, w, h, index);
    return container;
}

// Puts a page at the container's origin, since the link's rectangle is given to the container
// itself. The page starts hidden, in contrast to a single link, which is made visible at once.
void LegacyXPGParser::placeInMultiPage(Page& linkedPage, bool transparent)
{
    linkedPage.setVisible(false);
    linkedPage.setX(0);
    linkedPage.setY(0);
    if (transparent)
        linkedPage.setBackgroundColor(Qt::transparent);
}

// A page can wait only if an adopter is set to receive its subscriptions later. Pages that lead to
// a trend are built at once, because parsePageLink merges their trend objects into the caller's,
// while buildWaitingPageLink hands over subscriptions and waiting containers only.
bool LegacyXPGParser::defersLinkedPage(const QString& linkedPageName)
{
    if (!linkedPageAdopter || isPreloaded(linkedPageName))
        return false;
    return !linkLeadsToTrend(linkedPageName);
}

// The set is searched with lower-case file names: a page "Main" is looked up as "main.xpg.xml",
// even though pageLinkFilePath spells the ending ".XPG.xml".
bool LegacyXPGParser::isPreloaded(const QString& linkedPageName) const
{
    return preloadPages.contains(linkedPageName.toLower() + QLatin1String(".xpg.xml"));
}

bool LegacyXPGParser::linkLeadsToTrend(const QString& linkedPageName)
{
    QHash<QString, bool>& known = pageLinkPlan()->leadsToTrend;
    const auto found = known.constFind(linkedPageName);
    if (found != known.constEnd())
        return found.value();
    // Every page the link reaches, each once, breadth first; a page already answered answers
    // for all it reaches. Only final answers are kept: a page that reaches a trend through a
    // cycle is not taken for one that does not because the search met it again.
    QHash<QString, QString> reachedFrom { { linkedPageName, QString() } };
    QStringList queue { linkedPageName };
    // A multi link over a list reaches all of it but the page it stands on, which is reached
    // already: a second multi link over the same list reaches nothing new.
    QSet<QString> listsReached;
    const auto reach = [&](const QString& name, const QString& from) {
        if (!reachedFrom.contains(name)) {
            reachedFrom.insert(name, from);
            queue.append(name);
        }
    };
    QString trendPage;
    for (int next = 0; next < queue.size() && trendPage.isNull(); ++next) {
        const QString page = queue.at(next);
        const auto answered = known.constFind(page);
        if (answered != known.constEnd()) {
            if (answered.value())
                trendPage = page;
            continue;
        }
        const PageDocuments::LinkOutline outline = linkOutline(page);
        // An unreadable page is built at once, and fails as it must.
        if (outline.inside && (!outline.readable || outline.holdsTrend)) {
            trendPage = page;
            break;
        }
        for (const PageDocuments::LinkOutline::Link& link : outline.links) {
            if (link.controlType == QLatin1String("MultiPageTag")) {
                if (listsReached.contains(link.pageType))
                    continue;
                listsReached.insert(link.pageType);
            }
            for (const QString& name : linkedPageNames(link, nestedPageName(page)))
                reach(name, page);
        }
    }
    if (trendPage.isNull()) {
        // Nothing the search reached leads to a trend.
        for (const QString& page : qAsConst(queue))
            known.insert(page, false);
        return false;
    }
    // The pages on the way from the link to the trend lead to it.
    for (QString page = trendPage; !page.isNull(); page = reachedFrom.value(page))
        known.insert(page, true);
    return true;
}

// Needed wherever a page is compared with itself, as the result can differ from the link name:
// "Pump.2" is stored in "Pump.2.XPG.xml", and its nested parser calls itself "Pump".
QString LegacyXPGParser::nestedPageName(const QString& linkedPageName) const
{
    // As the nested parser names its page: the file name up to its first dot.
    return QFileInfo(pageLinkFilePath(linkedPageName)).baseName();
}

PageDocuments::LinkOutline LegacyXPGParser::linkOutline(const QString& linkedPageName)
{
    return pageDocuments->linkOutline(pageLinkFilePath(linkedPageName), projectDirectory,
                                      &LegacyXPGParser::readPageDocument);
}

// Runs on the shared parser set up by parseMultiPageLinkDetails, but parses with a fresh one, so
// each page starts with empty lists. Failures are logged rather than thrown, because the parse
// that created the link has ended by now. The result may be null.
Page* LegacyXPGParser::buildWaitingPageLink(const QString& linkedPageName, QQuickItem& pageArea, bool transparent)
{
    LegacyPageLinkXPGParser nested(getPageLinkDepth());
    configureNestedParser(nested, pageArea);
    nested.delayLoadingQml(true);
    QString failure;
    try {
        nested.parse(pageLinkFilePath(linkedPageName));
    } catch (const QString& message) {
        failure = message;
    } catch (const std::exception& exception) {
        failure = QString::fromLocal8Bit(exception.what());
    }
    // The text stays null unless a handler above has set it, so null stands for success.
    if (!failure.isNull())
        qCWarning(XPGParser).noquote() << pageLinkPlan()->projectPage + QLatin1String(": the linked page")
                                       << linkedPageName << "could not be built:" << failure;
    // What the parse made before a failure has its owner all the same.
    linkedPageAdopter(nested.getSubscriptions(), nested.getWaitingPageLinks());
    // The adopter has received these subscriptions, so the nested parser must not keep them as
    // well.
    nested.getSubscriptions().clear();
    Page* page = nested.getPage();
    if (page)
        placeInMultiPage(*page, transparent);
    return page;
}

// Parses a linked page at once and moves what the nested parser collected into this one, whether
// the parse succeeds or throws. Returns null for a page that may not be opened.
Page* LegacyXPGParser::parsePageLink(const QString& linkedPageName, int depth, QQuickItem& parentItem)
{
    // Checked once for each page to be built, since a successful check uses up a place in the
    // embedding budget.
    if (!opensLinkedPage(linkedPageName))
        return nullptr;
    const QString filePath = pageLinkFilePath(linkedPageName);

    LegacyPageLinkXPGParser nested(depth);
    configureNestedParser(nested, parentItem);
    // Only a project page's own links honour the preload set; the nested parser has none.
    nested.delayLoadingQml(!isPreloaded(linkedPageName));

    // What the nested parser made before a failure is the caller's all the same.
    const auto takeOver = [this, &nested] {
        subscriptions.append(nested.getSubscriptions());
        nested.getSubscriptions().clear();
        waitingPageLinks.append(nested.getWaitingPageLinks());
        // Trend names may repeat: both containers of a name stay.
        QMultiHash<QString, GUIObject*> merged(trendObjects);
        merged.unite(QMultiHash<QString, GUIObject*>(nested.getTrendObjects()));
        trendObjects = merged;
    };
    try {
        nested.parse(filePath);
    } catch (...) {
        // Taken over before rethrowing, because the nested parser is destroyed as the exception
        // leaves this method.
        takeOver();
        throw;
    }
    takeOver();
    return nested.getPage();
}

// The directory check comes first, so a refused page does not use up a place in the budget that
// mayEmbedPage counts.
bool LegacyXPGParser::opensLinkedPage(const QString& linkedPageName)
{
    if (!linkOutline(linkedPageName).inside) {
        qCWarning(XPGParser).noquote() << pageName + QLatin1String(": the linked page") << linkedPageName
                                       << "lies outside the project directory; not opened";
        return false;
    }
    return mayEmbedPage();
}

void LegacyXPGParser::parsePagelinkVisibleDetails(const QDomNode& details, int objectIndex)
{
    const ControlTarget target = parseControlTarget(details, QStringLiteral("PointVisible"), objectIndex);
    if (!target.isValid())
        return;
    // Reads what parseSinglePageLinkDetails stored under the same index. Any text other than
    // ShowWhenOff, including a missing entry, makes the page show while the tag is on.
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

// Serves both axes; the flag selects the attribute to read and the matching subscription type,
// which must stay paired.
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

// Also used for the container, which is passed as a Page. The position and size from the link
// replace those the page was parsed with.
void LegacyXPGParser::setupPageLinkPage(Page& linkedPage, int x, int y, int w, int h, int index)
{
    linkedPage.setX(x);
    linkedPage.setY(y);
    linkedPage.setWidth(w);
    linkedPage.setHeight(h);
    objectsByIndex.insert(index, &linkedPage);
}

// Any page type other than "general" selects the popup list. Both maps must be set, which
// parsePageLinkDetails checks before a link is handled.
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
    // Called for its side effect: it creates the plan if there is none yet. Without it the nested
    // parser would copy a null pointer and start a plan and a page count of its own.
    pageLinkPlan();
    nested.sharedPageLinkPlan = sharedPageLinkPlan;
    nested.linkedPageAdopter = linkedPageAdopter;
}

QString LegacyXPGParser::pageLinkFilePath(const QString& linkedPageName) const
{
    return projectDirectory + QLatin1Char('/') + linkedPageName + QLatin1String(".XPG.xml");
}

LegacyXPGParser::PageLinkPlan* LegacyXPGParser::pageLinkPlan()
{
    if (!sharedPageLinkPlan)
        sharedPageLinkPlan = std::make_shared<PageLinkPlan>();
    return sharedPageLinkPlan.get();
}

// The plan is made once, by the first parser that meets a link within the fixed limit. Parsers
// nested below it find it ready and only compare their depth with it.
bool LegacyXPGParser::buildsPageLinks()
{
    if (getPageLinkDepth() > LastPageLinkDepth)
        return false;
    PageLinkPlan* plan = pageLinkPlan();
    if (!plan->planned)
        planPageLinks(*plan);
    return getPageLinkDepth() <= plan->lastDepth;
}

// Counts on every successful call, so it must be called just once for each page. The count lives
// in the shared plan and therefore covers all nesting levels together.
bool LegacyXPGParser::mayEmbedPage()
{
    PageLinkPlan* plan = pageLinkPlan();
    if (plan->embedded >= MaximumEmbeddedPages) {
        // Only when even the links of the project page itself are too many.
        if (!plan->capWarned)
            qCWarning(XPGParser).noquote() << plan->projectPage + QLatin1String(": more than") << MaximumEmbeddedPages
                                           << "embedded pages; the remaining page links are not built";
        // Keeps the warning to one for the whole plan, however many links are turned away
        // afterwards.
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
    const PageDocuments::LinkOutline ownOutline = pageDocuments->linkOutline(documentPath, projectDirectory,
                                                                             &LegacyXPGParser::readPageDocument);
    for (int lastDepth = LastPageLinkDepth; lastDepth >= depth; --lastDepth) {
        if (countEmbeddedPages(ownOutline, pageName, lastDepth - depth) > MaximumEmbeddedPages)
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

int LegacyXPGParser::capped(qint64 count)
{
    // Counts past the maximum are all the same: too many.
    return int(qMin(count, qint64(MaximumEmbeddedPages) + 1));
}

int LegacyXPGParser::countEmbeddedPages(const PageDocuments::LinkOutline& outline, const QString& ownName, int levels)
{
    if (levels < 0)
        return 0;
    qint64 total = 0;
    for (const PageDocuments::LinkOutline::Link& link : outline.links) {
        if (link.controlType == QLatin1String("MultiPageTag")) {
            // The whole list but the page the link stands on.
            const int own = pageListMembers(link.pageType).value(ownName);
            total += countListBelow(link.pageType, levels - 1)
                    - own * capped(1 + countPagesBelow(ownName, levels - 1));
        } else {
            for (const QString& name : linkedPageNames(link, ownName))
                total += capped(1 + countPagesBelow(name, levels - 1));
        }
        if (total > MaximumEmbeddedPages)
            return capped(total);
    }
    return capped(total);
}

qint64 LegacyXPGParser::countListBelow(const QString& pageType, int levels)
{
    const QPair<QString, int> key(pageType, levels);
    QHash<QPair<QString, int>, qint64>& known = pageLinkPlan()->embeddedByList;
    const auto found = known.constFind(key);
    if (found != known.constEnd())
        return found.value();
    qint64 total = 0;
    // A copy: counting below may add the list of another page type.
    const QHash<QString, int> members = pageListMembers(pageType);
    for (auto it = members.cbegin(); it != members.cend(); ++it)
        total += it.value() * capped(1 + countPagesBelow(it.key(), levels));
    known.insert(key, total);
    return total;
}

const QHash<QString, int>& LegacyXPGParser::pageListMembers(const QString& pageType)
{
    QHash<QString, QHash<QString, int>>& lists = pageLinkPlan()->members;
    const auto found = lists.constFind(pageType);
    if (found != lists.constEnd())
        return found.value();
    QHash<QString, int> members;
    for (const QString& name : pageLinkList(pageType))
        ++members[name];
    return lists.insert(pageType, members).value();
}

QStringList LegacyXPGParser::linkedPageNames(const PageDocuments::LinkOutline::Link& link, const QString& ownName)
{
    QStringList linked;
    if (link.controlType == QLatin1String("MultiPageTag")) {
        const QHash<QString, int>& members = pageListMembers(link.pageType);
        for (auto it = members.cbegin(); it != members.cend(); ++it) {
            if (it.key() != ownName)
                linked.append(it.key());
        }
    } else if (link.controlType == QLatin1String("SinglePageTag")
               || link.controlType == QLatin1String("AlwaysVisible")) {
        const QHash<int, QString>& pages = pageLinkList(link.pageType);
        const auto page = pages.constFind(link.pageNumber);
        if (page != pages.constEnd())
            linked.append(page.value());
    }
    return linked;
}

int LegacyXPGParser::countPagesBelow(const QString& linkedPageName, int levels)
{
    if (levels < 0)
        return 0;
    const QPair<QString, int> key(linkedPageName, levels);
    QHash<QPair<QString, int>, int>& known = pageLinkPlan()->embeddedBelow;
    const auto found = known.constFind(key);
    if (found != known.constEnd())
        return found.value();
    // A page that cannot be opened embeds nothing; its build meets the failure and reports it.
    const int pages = countEmbeddedPages(linkOutline(linkedPageName), nestedPageName(linkedPageName), levels);
    known.insert(key, pages);
    return pages;
}

// Nested parsers receive the same store from configureNestedParser, so a page linked in several
// places can be served from one kept document.
void LegacyXPGParser::loadPageDocument(const QString& filePath)
{
    if (!pageDocuments)
        pageDocuments = std::make_shared<PageDocuments>();
    document = pageDocuments->document(filePath, &LegacyXPGParser::readPageDocument);
    // Messages about the document locate their element in this file.
    documentPath = filePath;
}

QDomDocument LegacyXPGParser::readPageDocument(const QString& filePath)
{
    // Said as it is, rather than as a file that does not validate.
    if (!QFileInfo::exists(filePath))
        throw QString(filePath + QLatin1String(" is missing"));
    LegacyXPGParser reader;
    reader.validateOrThrow(filePath);
    QFile file(filePath);
    reader.loadDocument(file);
    return reader.document;
}

} // namespace orvan
