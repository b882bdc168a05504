// The page frame: the page itself, its scripts, its tag list, the walk over its objects with the
// dispatch by details element, the group rule and the common object placement.

#include "LegacyXPGParser.h"

#include "ClampedInt.h"
#include "LoggedValueType.h"
#include "ParserLogging.h"

#include "gui/GUIFactory.h"
#include "gui/GUIManager.h"
#include "gui/GUIObject.h"
#include "gui/Group.h"
#include "gui/Page.h"
#include "scripts/Script.h"
#include "scripts/ScriptManager.h"
#include "tags/Subscription.h"

#include <QQuickItem>


namespace orvan {

namespace {

// The largest page side the panel shows, in pixels; objects of a page without a size of its
// own are held to it.
constexpr int MaximumPageExtent = 16384;

// A side of zero or less means the page has no size of its own and gives the maximum. 800 stays
// 800, and 20000 is cut to 16384.
int pageExtent(int side)
{
    return side > 0 ? qMin(side, MaximumPageExtent) : MaximumPageExtent;
}

} // namespace

// The table is built at the first call and then shared by all parser objects. That works because
// the handlers take the parser as an argument and capture no instance. A new kind of object needs
// an entry here, as parseObjectBase skips elements it cannot find.
const QHash<QString, LegacyXPGParser::DetailsHandler>& LegacyXPGParser::detailsHandlers()
{
    using P = LegacyXPGParser;
    using G = ObjectGeometry;
    // Most handlers take the object's position, size and index and nothing more.
    using PlainHandler = GUIObject* (P::*)(const QDomNode&, QQuickItem&, int, int, int, int, int);
    // Adapts a member function to the common handler signature by unpacking the geometry. The
    // member pointer is captured by value, since the handler is kept long after this lambda
    // returns.
    const auto plain = [](PlainHandler handler) -> DetailsHandler {
        return [handler](P& p, const QDomNode& d, QQuickItem& i, const G& g) {
            return (p.*handler)(d, i, g.x, g.y, g.w, g.h, g.index);
        };
    };
    // Lines and poly shapes also take their unrelativised corner, for their points.
    const auto polyShape = [](const QString& typeName) -> DetailsHandler {
        // The type name is copied into the handler, because the string passed in is a temporary
        // that is gone once the table has been built.
        return [typeName](P& p, const QDomNode& d, QQuickItem& i, const G& g) {
            return p.parsePolyShapeDetails(d, i, g.x, g.y, g.w, g.h, g.index, g.objectX1, g.objectY1, typeName);
        };
    };
    static const QHash<QString, DetailsHandler> handlers = {
        { QStringLiteral("GroupDetails"), plain(&P::parseGroupDetails) },
        { QStringLiteral("AnimationDetails"), plain(&P::parseAnimationDetails) },
        { QStringLiteral("ArcDetails"), plain(&P::parseOpenArcDetails) },
        { QStringLiteral("ClosedArcDetails"), plain(&P::parseClosedArcDetails) },
        { QStringLiteral("RoundArcDetails"), plain(&P::parseRoundArcDetails) },
        { QStringLiteral("RectDetails"), plain(&P::parseRectDetails) },
        { QStringLiteral("RoundRectDetails"), plain(&P::parseRoundedRectDetails) },
        { QStringLiteral("CircleDetails"), plain(&P::parseCircleDetails) },
        { QStringLiteral("LineDetails"), [](P& p, const QDomNode& d, QQuickItem& i, const G& g) {
              // Passes both corners: x and y place the line within its parent, while objectX1 and
              // objectY1 stay in page coordinates like the points in the file.
              return p.parseLineDetails(d, i, g.x, g.y, g.w, g.h, g.index, g.objectX1, g.objectY1); } },
        { QStringLiteral("PolylineDetails"), polyShape(QStringLiteral("polyline")) },
        { QStringLiteral("PolygonDetails"), polyShape(QStringLiteral("polygon")) },
        { QStringLiteral("BitmapDetails"), plain(&P::parseBitmapDetails) },
        { QStringLiteral("TextDetails"), [](P& p, const QDomNode& d, QQuickItem& i, const G& g) {
              return p.parseTextDetails(d, i, g.x, g.y, g.w, g.h, g.index, false); } },
        { QStringLiteral("DateDetails"), plain(&P::parseDateTimeDetails) },
        { QStringLiteral("TagValueObjectDetails"), plain(&P::parseTagValueObjectDetails) },
        { QStringLiteral("InputDataObjectDetails"), plain(&P::parseInputDataObjectDetails) },
        { QStringLiteral("StringValueObjectDetails"), plain(&P::parseStringValueObjectDetails) },
        { QStringLiteral("MultistringValueDetails"), plain(&P::parseMultiStringValueDetails) },
        { QStringLiteral("PageLinkDetails"), plain(&P::parsePageLinkDetails) },
        { QStringLiteral("TrendDetails"), plain(&P::parseTrendDetails) },
        { QStringLiteral("DatalogDetails"), plain(&P::parseDatalogDetails) },
        { QStringLiteral("AlarmDetails"), plain(&P::parseAlarmDetails) },
    };
    return handlers;
}

// Creates the page that the later steps work on. The page scripts write to it and the size limit
// for objects reads its width and height, so this must run before them.
void LegacyXPGParser::parseBasicFileInfo(const QDomNode& info)
{
    const int x1 = parseIntAttribute(info, QStringLiteral("X1"));
    const int y1 = parseIntAttribute(info, QStringLiteral("Y1"));
    const int x2 = parseIntAttribute(info, QStringLiteral("X2"));
    const int y2 = parseIntAttribute(info, QStringLiteral("Y2"));
    const QString pageType = parseAttribute(info, QStringLiteral("PageType"));
    const QColor pageColor = parseColorAttribute(info, QStringLiteral("PageColor"));
    const int level = parseIntAttribute(info, QStringLiteral("Level"));

    page = parsePageType(pageType);
    page->setX(x1);
    page->setY(y1);
    // The file stores two opposite corners, not a size, so width and height are worked out from
    // them.
    page->setWidth(ClampedInt::distance(x2, x1));
    page->setHeight(ClampedInt::distance(y2, y1));
    page->setBackgroundColor(pageColor);
    page->setSecurityLevel(level);
    page->setObjectParentItem(rootQMLParent);

    pageItem = page->getItem();
    // Without an item there is nothing to place the objects in, so parsing stops here. Failures
    // that end the page are thrown as a QString holding the message.
    if (!pageItem)
        throw noItemMessage(QStringLiteral("page"));
}

Page* LegacyXPGParser::createNormalPage()
{
    return createPage(QStringLiteral("page"));
}

Page* LegacyXPGParser::createPopupPage()
{
    return createPage(QStringLiteral("popup"));
}

Page* LegacyXPGParser::createPage(const QString& typeName)
{
    if (!guiFactory)
        throw QStringLiteral("LegacyXPGParser not initialized correctly");
    // Pages get their content at once whatever the delayed loading of their objects.
    Page* created = qobject_cast<Page*>(guiFactory->create(typeName, rootQMLParent, true));
    // The cast yields null both when the factory returned nothing and when it returned something
    // that is not a Page, so one check covers both.
    if (!created)
        throw objectTypeMessage(typeName);
    return created;
}

void LegacyXPGParser::parseOpenScript(const QDomNode& info)
{
    parsePageScript(info, QStringLiteral("OpenCommandIndex"), true);
}

void LegacyXPGParser::parseCloseScript(const QDomNode& info)
{
    parsePageScript(info, QStringLiteral("CloseCommandIndex"), false);
}

// Shared by the open and close scripts; the flag chooses the setter and the signal. The page must
// exist and commandScripts must be filled before the call, otherwise the lookup finds nothing and
// the page silently has no script.
void LegacyXPGParser::parsePageScript(const QDomNode& info, const QString& indexAttribute, bool opening)
{
    const Script* script = findCommandScript(parseIntAttribute(info, indexAttribute));
    if (!script)
        return;

    const QString text = script->getScript();
    if (opening)
        page->setOpenScript(text);
    else
        page->setCloseScript(text);

    if (scriptManager) {
        // The lambda holds a copy of the manager pointer and of the text, but not the parser, so
        // it still works if the parser is gone when the page opens or closes. With the manager as
        // context object, Qt drops the connection when either side is destroyed.
        ScriptManager* manager = scriptManager;
        const auto run = [manager, text] { manager->runCmd(text, QString()); };
        if (opening)
            QObject::connect(page, &Page::opened, manager, run);
        else
            QObject::connect(page, &Page::closing, manager, run);
    }

    // Keeps the tags the script reads current while the page is open.
    const QStringList usedTags = script->getUsedTags();
    // One subscription is added for each tag the script lists. This happens even without a script
    // manager, when nothing is connected to run the script.
    for (const QString& tagName : usedTags)
        subscriptions.append(new Subscription(tagName, nullptr, nullptr));
}

Script* LegacyXPGParser::findCommandScript(int index) const
{
    // A number without a script gives null, which the caller takes to mean that no script is set.
    return commandScripts.value(index, nullptr);
}

void LegacyXPGParser::parseTagList()
{
    // Searches the whole document, so the lists are found at any depth; each child node of a list
    // is read as one tag.
    const QDomNodeList lists = document.elementsByTagName(QStringLiteral("NumberOfFullTagInfo"));
    for (int i = 0; i < lists.count(); ++i)
        forEachChildNode(lists.item(i), [this](const QDomNode& tagInfo) { parseTagInfo(tagInfo); });
}

void LegacyXPGParser::parseTagInfo(const QDomNode& tagInfo)
{
    const int index = parseIntAttribute(tagInfo, QStringLiteral("index"));
    const QString tagName = parseAttribute(tagInfo, QStringLiteral("TagName")).toLower();
    const QString dataType = parseAttribute(tagInfo, QStringLiteral("DataType"));
    // Names are stored in lower case, so lookups by name must use lower case as well. The name and
    // the data type go in under the same "index" and belong together.
    tagNames.insert(index, tagName);
    // The page file names types as the logging files do ("Bit", not the database's "Bool").
    tagDataTypes.insert(index, loggedValueType(dataType));
}

void LegacyXPGParser::parseObjectList(QQuickItem& pageItem)
{
    // Starts the walk with the objects listed directly on the page. Members of a group sit below
    // its "GroupDetails" element and are reached from there by parseGroupDetails.
    const QDomNodeList lists = document.elementsByTagName(QStringLiteral("NumberOfObjectBase"));
    for (int i = 0; i < lists.count(); ++i)
        forEachChildNode(lists.item(i), [this, &pageItem](const QDomNode& node) { parseObjectBase(node, pageItem); });
}

// Handles one object at any depth: work out the geometry, let the matching handler create the
// object, name it, then parse its controls. Groups come back here for each member with their own
// item as the parent.
void LegacyXPGParser::parseObjectBase(const QDomNode& node, QQuickItem& parentItem)
{
    ObjectGeometry geometry;
    geometry.index = parseIntAttribute(node, QStringLiteral("index"));
    const int x1 = parseIntAttribute(node, QStringLiteral("ObjectX1"));
    const int x2 = parseIntAttribute(node, QStringLiteral("ObjectX2"));
    const int y1 = parseIntAttribute(node, QStringLiteral("ObjectY1"));
    const int y2 = parseIntAttribute(node, QStringLiteral("ObjectY2"));
    // The corner is kept twice. objectX1 and objectY1 stay in page coordinates for lines and poly
    // shapes, while x and y may be made relative to a group below.
    geometry.objectX1 = x1;
    geometry.objectY1 = y1;
    geometry.x = x1;
    geometry.y = y1;
    geometry.w = ClampedInt::distance(x2, x1);
    geometry.h = ClampedInt::distance(y2, y1);
    // Must come before the handlers run, as they create the object with these sizes.
    boundObjectSize(geometry, parseAttribute(node, QStringLiteral("ObjectText")));

    // A group member ("ObjectBase" / "GroupDetails" / "ObjectBase") is placed relative to its
    // group; file coordinates are page coordinates at every depth.
    const QDomNode parent = node.parentNode();
    const QDomNode grandParent = parent.isNull() ? QDomNode() : parent.parentNode();
    if (!grandParent.isNull() && grandParent.nodeName() == QLatin1String("ObjectBase")) {
        // With the group at 100 and the member at 130, x becomes 30 while objectX1 stays 130. Only
        // the nearest group is subtracted: in nested groups the outer offset is already part of
        // the inner group's own position.
        geometry.x = ClampedInt::distance(x1, parseIntAttribute(grandParent, QStringLiteral("ObjectX1")));
        geometry.y = ClampedInt::distance(y1, parseIntAttribute(grandParent, QStringLiteral("ObjectY1")));
    }

    const QString name = parseAttribute(node, QStringLiteral("ObjectText")).toLower();

    // The children are sorted into two lists first, so the controls wait for their object even
    // where "ControlBase" comes before the details element in the file.
    QList<QDomNode> controls;
    QList<QDomNode> details;
    forEachChildNode(node, [&](const QDomNode& child) {
        if (child.nodeName() == QLatin1String("ControlBase"))
            controls.append(child);
        else
            details.append(child);
    });

    // Stays null if no child has a handler. If several have one, each handler runs, but only the
    // object from the last is named and registered below.
    GUIObject* object = nullptr;
    const QHash<QString, DetailsHandler>& handlers = detailsHandlers();
    for (const QDomNode& child : qAsConst(details)) {
        const auto handler = handlers.constFind(child.nodeName());
        if (handler != handlers.constEnd())
            object = (*handler)(*this, child, parentItem, geometry);
    }
    // A name that a handler has already set is kept, as with trends.
    if (object) {
        // Named before its controls, whose messages name it.
        if (object->getName().isEmpty())
            object->setName(name);
        // Registered under the name from the file, whatever name the object itself carries.
        if (guiManager)
            guiManager->addGUIObject(name, object);
    }

    // Runs even when no object was made.
    for (const QDomNode& control : qAsConst(controls))
        parseControlBase(control);
}

// Width and height are limited separately, so the proportions can change: 2000 x 100 on a page of
// 800 x 480 becomes 800 x 100. The position is left alone, so this does not keep an object inside
// the page's edges.
void LegacyXPGParser::boundObjectSize(ObjectGeometry& geometry, const QString& objectText) const
{
    // Without a page the side counts as 0, which pageExtent turns into the maximum.
    const int maximumWidth = pageExtent(page ? page->getWidth() : 0);
    const int maximumHeight = pageExtent(page ? page->getHeight() : 0);
    if (geometry.w <= maximumWidth && geometry.h <= maximumHeight)
        return;
    const int w = qMin(geometry.w, maximumWidth);
    const int h = qMin(geometry.h, maximumHeight);
    qCWarning(XPGParser).noquote() << pageName + QLatin1String(": object ") + objectText + QLatin1String(" (index ")
            + QString::number(geometry.index) + QLatin1String(") is ") + QString::number(geometry.w)
            + QLatin1String(" x ") + QString::number(geometry.h) + QLatin1String(" pixels, larger than its page; drawn ")
            + QString::number(w) + QLatin1String(" x ") + QString::number(h);
    // Assigned after the warning, which still needs the original size for its text.
    geometry.w = w;
    geometry.h = h;
}

GUIObject* LegacyXPGParser::parseGroupDetails(const QDomNode& details, QQuickItem& parentItem, int x, int y, int w,
                                              int h, int index)
{
    // Registered before its members, so that their controls can already find the group.
    Group* group = placeObjectAs<Group>(QStringLiteral("group"), parentItem, x, y, w, h, index);
    // The group only holds its members together, so its own background and border must not show.
    group->setBackgroundColor(Qt::transparent);
    group->setBorderColor(Qt::transparent);

    QQuickItem* groupItem = group->getItem();
    if (!groupItem)
        throw noItemMessage(QStringLiteral("group"));
    // Each member goes through the full object parsing, with its own index, name and controls, and
    // may be a group itself. The group's item becomes the parent, which is why member positions
    // are made relative.
    forEachChildNode(details, [this, groupItem](const QDomNode& member) { parseObjectBase(member, *groupItem); });
    return group;
}

void LegacyXPGParser::parseSwitchInfos(QQuickItem& pageItem)
{
    parseSwitchLampList(pageItem);
}

GUIObject* LegacyXPGParser::placeObject(const QString& typeName, QQuickItem& parentItem, int x, int y, int w, int h,
                                        int index)
{
    GUIObject* object = createObjectAs<GUIObject>(typeName, parentItem);
    object->setWidth(w);
    object->setHeight(h);
    object->setX(x);
    object->setY(y);
    object->setObjectParentItem(&parentItem);
    // Entered at creation, before the calling handler has finished its own settings. Code that
    // looks the object up by index during that time gets one that is placed but not yet fully
    // configured.
    objectsByIndex.insert(index, object);
    return object;
}

QObject* LegacyXPGParser::createFromFactory(const QString& typeName, QQuickItem& parentItem)
{
    if (!guiFactory)
        throw QStringLiteral("LegacyXPGParser not initialized correctly");
    // Unlike createPage, this passes on the parser's delayLoading setting. The result is returned
    // unchecked, so the caller has to test its type and handle null.
    return guiFactory->create(typeName, &parentItem, delayLoading);
}

QString LegacyXPGParser::objectTypeMessage(const QString& typeName) const
{
    return pageName + QLatin1String(": no GUI object of type ") + typeName;
}

QString LegacyXPGParser::noItemMessage(const QString& typeName) const
{
    // Its template could not be made, so nothing can be placed in it.
    return pageName + QLatin1String(": the ") + typeName + QLatin1String(" object has no Qt Quick item");
}

} // namespace orvan
