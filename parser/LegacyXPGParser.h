#pragma once

#include "LegacyBaseFileParser.h"
#include "PageDocuments.h"
#include "alarms/AlarmColumn.h"
#include "scripts/ScriptManager.h"

#include <QColor>
#include <QDomNode>
#include <QHash>
#include <QList>
#include <QPair>
#include <QPointer>
#include <QVector>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class QQuickItem;
class Script;

namespace orvan {

class AbstractKeyboard;
class AlarmManager;
class AlarmSummary;
class GUIScriptAction;
class DataLoggerManager;
class DataLoggerTable;
class GUIFactory;
class GUIManager;
class GUIObject;
class ImageProperties;
class Lamp;
enum LampSwitchActionTrigger : int;
class ImageProvider;
class MultiPage;
class Page;
class SecurityManager;
class StringTable;
class Subscription;
class SubscriptionFactory;
class TextGUIObject;

// Reads one page file into a Page under the root item: the page itself, its tag list, its
// objects (by the kind of their details element) and what the runtime needs from them
// afterwards (subscriptions, trend objects). One parser per page file.
//
// The member functions are defined by role: the set-up, results and parse steps in
// LegacyXPGParser.cpp, the page, tag list, object walk and placement in xpg/XPGFrame.cpp,
// the shape handlers in xpg/XPGShapes.cpp and the text handlers in xpg/XPGText.cpp.
class LegacyXPGParser : public LegacyBaseFileParser
{
public:
    // The header every control has: its target object, its condition script and the
    // security level a touch on it needs.
    struct ControlHeader
    {
        int objectIndex = 0;
        int conditionId = -1;
        int level = 0;
    };

    LegacyXPGParser();
    ~LegacyXPGParser() override;

    void parse(const QString& filePath) override;
    // Names the page and the element in the message: "<page>:<element>:<name> is NULL".
    QString parseAttribute(const QDomNode& node, const QString& name) override;
    QString getXSDFilePath() override;

    virtual void parseFileInfo();
    virtual Page* parsePageType(const QString& pageType);
    virtual int getPageLinkDepth();

    // Set-up, before parse. Pointers are borrowed; the containers behind the pointer
    // setters must outlive the parser.
    void insertCommandScripts(const QHash<int, Script*>& scripts);
    void setAlarmManager(AlarmManager& manager);
    void setDataLoggerManager(DataLoggerManager& manager);
    void setScriptManager(ScriptManager& manager);
    void setSecurityManager(SecurityManager* manager);
    void setImageProvider(ImageProvider* provider);
    void setGUIFactory(GUIFactory& factory);
    void setGUIManager(GUIManager& manager);
    void setSubscriptionFactory(SubscriptionFactory& factory);
    void setRootQMLParent(QQuickItem& parent);
    void setSwitchLampImageProperties(QHash<int, ImageProperties*>& images);
    void setMultiLanguageSelectorTagName(const QString& tagName);
    void setStringTable(StringTable* table);
    void setBasePageIndexMap(QHash<int, QString>& map);
    void setPopupPageIndexMap(QHash<int, QString>& map);
    void setModelNames(QStringList& names);
    void setInOrderDataLoggerTagNames(const QList<QStringList>& tagNames);
    void setDataLoggerDisplayNames(const QList<QStringList>& displayNames);
    void delayLoadingQml(bool delay);
    void setPreloadMap(const QSet<QString>& preload);
    // The page files of the load, each read once; without it the parser keeps its own for the
    // pages it embeds.
    void setPageDocuments(PageDocuments& documents);
    void setPageDocuments(std::shared_ptr<PageDocuments> documents);
    // Receives what the pages of multi page links made when they were built on first show:
    // their subscriptions (the adopter takes ownership) and the multi page links inside them
    // that wait in turn. With an adopter, such a page is built when first shown, unless it
    // is preloaded or its links lead to a trend (trend logging finds trends during the load);
    // without one, every linked page is built during the parse.
    using LinkedPageAdopter = std::function<void(QList<Subscription*>& subscriptions,
                                                 const QList<QPointer<MultiPage>>& waitingLinks)>;
    void setLinkedPageAdopter(LinkedPageAdopter adopter);

    // Results.
    Page* getPage() const { return page; }
    QString getPageName() const { return pageName; }
    // The caller takes ownership of the subscriptions.
    QList<Subscription*>& getSubscriptions() { return subscriptions; }
    QHash<QString, GUIObject*> getTrendObjects() const { return trendObjects; }
    // The multi page links of the page (embedded ones included) that left pages to be built
    // when first shown.
    const QList<QPointer<MultiPage>>& getWaitingPageLinks() const { return waitingPageLinks; }

    // Lookups for handlers and controls.
    QString findTagNameByIndex(int index) const;
    int findTagDataTypeByIndex(int index) const;
    GUIObject* findGUIObjectByIndex(int index) const;
    // The Qt key code of a key name of the page files; 32 (space) for a name not in the table.
    int parseKeyCode(const QString& keyName) const;

    // What the parser was given and built, for callers and tests.
    const QHash<int, QString>& getPageLinkActionTypes() const { return pageLinkActionTypes; }
    const QSet<int>& getPositionControlledPageLinks() const { return positionControlledPageLinks; }
    const QHash<int, Script*>& getCommandScripts() const { return commandScripts; }
    const QHash<int, QString>& getTagNames() const { return tagNames; }
    const QHash<int, int>& getTagDataTypes() const { return tagDataTypes; }
    const QHash<int, GUIObject*>& getObjectsByIndex() const { return objectsByIndex; }
    QQuickItem* getRootQMLParent() const { return rootQMLParent; }
    QString getMultiLanguageSelectorTagName() const { return multiLanguageSelectorTagName; }
    StringTable* getStringTable() const { return stringTable; }
    AlarmManager* getAlarmManager() const { return alarmManager; }
    DataLoggerManager* getDataLoggerManager() const { return dataLoggerManager; }
    ScriptManager* getScriptManager() const { return scriptManager; }
    SecurityManager* getSecurityManager() const { return securityManager; }
    ImageProvider* getImageProvider() const { return imageProvider; }
    GUIFactory* getGUIFactory() const { return guiFactory; }
    GUIManager* getGUIManager() const { return guiManager; }
    SubscriptionFactory* getSubscriptionFactory() const { return subscriptionFactory; }
    QHash<int, ImageProperties*>* getSwitchLampImageProperties() const { return switchLampImageProperties; }
    QHash<int, QString>* getBasePageIndexMap() const { return basePageIndexMap; }
    QHash<int, QString>* getPopupPageIndexMap() const { return popupPageIndexMap; }
    QStringList* getModelNames() const { return modelNames; }
    const QList<QStringList>& getInOrderDataLoggerTagNames() const { return inOrderDataLoggerTagNames; }
    const QList<QStringList>& getDataLoggerDisplayNames() const { return dataLoggerDisplayNames; }
    bool isDelayLoadingQml() const { return delayLoading; }
    const QSet<QString>& getPreloadMap() const { return preloadPages; }
    QString getProjectDirectory() const { return projectDirectory; }

    // The header of an "ObjectBase" as the handlers need it: the position relative to the
    // parent item, the size, the object index and the unrelativised page position.
    struct ObjectGeometry
    {
        int x = 0;
        int y = 0;
        int w = 0;
        int h = 0;
        int index = 0;
        int objectX1 = 0;
        int objectY1 = 0;
    };

protected:
    // Parse steps.
    void parseBasicFileInfo(const QDomNode& info);
    Page* createNormalPage();
    Page* createPopupPage();
    Page* createPage(const QString& typeName);
    void parseOpenScript(const QDomNode& info);
    void parseCloseScript(const QDomNode& info);
    // Sets the page's open or close script, runs it on the page's signal and subscribes the
    // tags it reads.
    void parsePageScript(const QDomNode& info, const QString& indexAttribute, bool opening);
    // The command script of that index, or null.
    Script* findCommandScript(int index) const;
    void parseTagList();
    void parseTagInfo(const QDomNode& tagInfo);
    void parseObjectList(QQuickItem& pageItem);
    void parseObjectBase(const QDomNode& node, QQuickItem& parentItem);
    // An object is drawn at most as large as its page (and no page larger than
    // MaximumPageExtent): what it draws is sized by it. Warns when it cuts.
    void boundObjectSize(ObjectGeometry& geometry, const QString& objectText) const;
    void parseControlBase(const QDomNode& control);

    // Controls (xpg/XPGControls.cpp): the dispatch table by "ControlType" and what the
    // handlers share.
    using ControlHandler = std::function<void(LegacyXPGParser&, const QDomNode& details, const ControlHeader& header)>;
    static const QVector<QPair<QString, ControlHandler>>& controlHandlers();
    using TouchSignal = void (GUIObject::*)();
    using RunOperation = ScriptManager::Lane;
    // The text of the command script that is the condition of a control; empty for none.
    QString findConditionScript(int conditionId) const;
    // Runs act on the object's touch signal when the logged-in user may use the level; a
    // refused touch does nothing, says why in the log and is reported to the security manager
    // (which offers a login). The context ends the connection.
    void connectTouchGate(GUIObject* object, TouchSignal signal, QObject* context, int level,
                          std::function<void()> act);
    // Gates the action's trigger on the signal and hands its scripts to the run operation.
    void wireAction(GUIObject* object, TouchSignal signal, GUIScriptAction* action, int level, RunOperation run);
    // Hands the action's scripts, with its value when it has one, to the run operation.
    void connectActionToScripts(GUIScriptAction* action, RunOperation run);
    // A subscription of the factory's class for the type, bound to the object and collected
    // with the page's subscriptions; null, with a warning, when the factory has no such class.
    template<typename T>
    T* createGUISubscription(const QString& type, const QString& tagName, GUIObject& object)
    {
        T* subscription = createSubscriptionAs<T>(type, tagName, object);
        if (!subscription)
            return nullptr;
        subscription->setGUIObject(object);
        subscriptions.append(subscription);
        return subscription;
    }
    // A subscription of the factory's class for the type, not yet collected; null, with a
    // warning naming the control's object, when the factory makes no such class.
    template<typename T>
    T* createSubscriptionAs(const QString& type, const QString& tagName, const GUIObject& object)
    {
        QObject* made = createSubscription(type, tagName);
        T* subscription = qobject_cast<T*>(made);
        if (!subscription) {
            delete made;
            warnControlSkipped(object, type);
        }
        return subscription;
    }
    QObject* createSubscription(const QString& type, const QString& tagName);
    void warnControlSkipped(const GUIObject& object, const QString& what) const;
    // The tag and object a tag-driven control works on: both, or the control is skipped.
    struct ControlTarget
    {
        GUIObject* object = nullptr;
        QString tagName;
        bool isValid() const { return object && !tagName.isEmpty(); }
    };
    ControlTarget parseControlTarget(const QDomNode& details, const QString& tagIndexAttribute, int objectIndex);

    // Animation controls (xpg/XPGAnimationControls.cpp).
    void parseAnimationControlDetails(const QDomNode& details, int objectIndex);
    void parseMoveVerticalDetails(const QDomNode& details, int objectIndex);
    void parseMoveHorizontalDetails(const QDomNode& details, int objectIndex);
    void parseMoveDetails(const QDomNode& details, int objectIndex, bool vertical);
    void parseSizeVerticalDetails(const QDomNode& details, int objectIndex);
    void parseSizeHorizontalDetails(const QDomNode& details, int objectIndex);
    void parseSizeDetails(const QDomNode& details, int objectIndex, bool vertical);
    void parseBlinkDetails(const QDomNode& details, int objectIndex);
    void parseRotateDetails(const QDomNode& details, int objectIndex);
    void parseShowDetails(const QDomNode& details, int objectIndex);
    void parseColorDetails(const QDomNode& details, int objectIndex);
    void parseTagValueControlDetails(const QDomNode& details, int objectIndex);
    void parseStringValueControlDetails(const QDomNode& details, int objectIndex);

    // Touch controls (xpg/XPGTouchControls.cpp).
    void parseScriptDetails(const QDomNode& details, int objectIndex, int conditionId, int level);
    void parseOpenPageDetails(const QDomNode& details, int objectIndex, int conditionId, int level);
    void parseClosePageDetails(const QDomNode& details, int objectIndex, int conditionId, int level);
    void parsePageActionDetails(const QDomNode& details, int objectIndex, int conditionId, int level,
                                const QString& function);
    void parseTagWriteDetails(const QDomNode& details, int objectIndex, int conditionId, int level);
    void parseMomentaryDetails(const QDomNode& details, int objectIndex, int conditionId, int level);
    void parseDataEntryDetails(const QDomNode& details, int objectIndex, int conditionId, int level);
    void parseStringEntryDetails(const QDomNode& details, int objectIndex, int conditionId, int level);
    void parseKeyInputDetails(const QDomNode& details, int objectIndex, int conditionId, int level);
    // What both entry controls do once their keypad or keyboard is made and set up.
    void connectEntryDialog(AbstractKeyboard& dialog, GUIObject* object, const QString& tagName, int level,
                            const QString& condition);
    static void applyDialogSize(AbstractKeyboard& dialog, int type, bool keypad);

    // Data input objects (xpg/XPGInput.cpp).
    GUIObject* parseInputDataObjectDetails(const QDomNode& details, QQuickItem& parentItem, int x, int y, int w, int h,
                                           int index);
    void connectKeyboards(AbstractKeyboard* keyboard);
    void parseSwitchInfos(QQuickItem& pageItem);

    // Details handlers: each returns the object it created, or null.
    GUIObject* parseGroupDetails(const QDomNode& details, QQuickItem& parentItem, int x, int y, int w, int h, int index);
    GUIObject* parseAnimationDetails(const QDomNode& details, QQuickItem& parentItem, int x, int y, int w, int h, int index);
    GUIObject* parseOpenArcDetails(const QDomNode& details, QQuickItem& parentItem, int x, int y, int w, int h, int index);
    GUIObject* parseClosedArcDetails(const QDomNode& details, QQuickItem& parentItem, int x, int y, int w, int h, int index);
    GUIObject* parseRoundArcDetails(const QDomNode& details, QQuickItem& parentItem, int x, int y, int w, int h, int index);
    GUIObject* parseArcDetails(const QDomNode& details, QQuickItem& parentItem, int x, int y, int w, int h, int index,
                               const QString& typeName);
    GUIObject* parseRectDetails(const QDomNode& details, QQuickItem& parentItem, int x, int y, int w, int h, int index);
    GUIObject* parseRoundedRectDetails(const QDomNode& details, QQuickItem& parentItem, int x, int y, int w, int h, int index);
    GUIObject* parseCircleDetails(const QDomNode& details, QQuickItem& parentItem, int x, int y, int w, int h, int index);
    GUIObject* parseLineDetails(const QDomNode& details, QQuickItem& parentItem, int x, int y, int w, int h, int index,
                                int objectX1, int objectY1);
    GUIObject* parsePolyShapeDetails(const QDomNode& details, QQuickItem& parentItem, int x, int y, int w, int h,
                                     int index, int objectX1, int objectY1, const QString& typeName);
    GUIObject* parseBitmapDetails(const QDomNode& details, QQuickItem& parentItem, int x, int y, int w, int h, int index);
    GUIObject* parseTextDetails(const QDomNode& details, QQuickItem& parentItem, int x, int y, int w, int h, int index,
                                bool noText);
    GUIObject* parseStringValueObjectDetails(const QDomNode& details, QQuickItem& parentItem, int x, int y, int w, int h,
                                             int index);
    GUIObject* parseMultiStringValueDetails(const QDomNode& details, QQuickItem& parentItem, int x, int y, int w, int h,
                                            int index);
    GUIObject* parseDateTimeDetails(const QDomNode& details, QQuickItem& parentItem, int x, int y, int w, int h, int index);
    GUIObject* parseTagValueObjectDetails(const QDomNode& details, QQuickItem& parentItem, int x, int y, int w, int h,
                                          int index);

    // Data views (xpg/XPGDataViews.cpp): trends, data-log tables and alarm summaries.
    GUIObject* parseTrendDetails(const QDomNode& details, QQuickItem& parentItem, int x, int y, int w, int h, int index);
    // A grid line count, at most MaximumGridLines (with a warning naming the trend).
    int parseGridLineCount(const QDomNode& details, const QString& attribute, const QString& objectText);
    GUIObject* parseDatalogDetails(const QDomNode& details, QQuickItem& parentItem, int x, int y, int w, int h,
                                   int index);
    GUIObject* parseAlarmDetails(const QDomNode& details, QQuickItem& parentItem, int x, int y, int w, int h, int index);
    void parseDatalogValueDisplayFormat(DataLoggerTable* table, int valueType);
    void parseDatalogColumns(const QDomNode& details, DataLoggerTable* table, int modelIndex);
    void parseDatalogColumnWidths(const QDomNode& details, QList<double>& widths, DataLoggerTable* table, int cellCount,
                                  int columnCount);
    void parseDatalogColumnWidthsEqual(QList<double>& widths, int cellCount, int tableWidth, int columnCount);
    void parseDatalogColumnWidthsUserConfigured(const QDomNode& details, QList<double>& widths, int cellCount,
                                                int tableWidth);
    void parseAlarmColumns(const QDomNode& columns, AlarmSummary& summary, QString& warning, QString& clear);
    // Made as a child of the summary.
    AlarmColumn* parseAlarmColumn(const QDomNode& column, AlarmSummary& summary, QString& warning, QString& clear);
    void parseAlarmColorSettingList(const QDomNode& list, AlarmSummary& summary);
    void parseAlarmColorSetting(const QDomNode& setting, AlarmSummary& summary);
    static bool alarmColumnLessThan(AlarmColumn* first, AlarmColumn* second);
    // The "ObjectText" of the object a details element belongs to, for messages.
    QString objectTextOf(const QDomNode& details);
    // Binds the table to the data logger model of that index, or warns and leaves it empty.
    void connectDatalogModel(DataLoggerTable& table, int modelIndex, const QString& objectText);

    // Text helpers, shared with the input, table and alarm objects.
    void parseBaseTextHelper(const QDomNode& details, TextGUIObject& object);
    void parseBaseTextFormatHelper(int& format, TextGUIObject& object);
    void parseBaseTextBackgroundHelper(const QDomNode& details, TextGUIObject& object);

    // The fill of a shape: transparent when "BackgroundMode" is "transparency".
    QColor parseShapeBackground(const QDomNode& details);
    // The border ("PenColor") and fill of a shape, read before the shape is placed.
    struct ShapeColors
    {
        QColor border;
        QColor background;
    };
    ShapeColors parseShapeColors(const QDomNode& details);
    static void applyShapeColors(GUIObject& shape, const ShapeColors& colors);
    // A shape with a border and a fill: colours read, placed, both colours set.
    template<typename T>
    T* parseFilledShape(const QDomNode& details, const QString& typeName, QQuickItem& parentItem, int x, int y, int w,
                        int h, int index);

    ImageProperties* createAnimationImage(const QString& objectText, bool transparent, const QColor& removeColor,
                                          int width, int height, int frameIndex, int objectIndex);

    // A new object of the factory's class for the type under the item, or a throw; also for objects
    // placed in their own way (keypads, lamps, multi-page containers).
    QObject* createFromFactory(const QString& typeName, QQuickItem& parentItem);
    template<typename T>
    T* createObjectAs(const QString& typeName, QQuickItem& parentItem)
    {
        T* object = qobject_cast<T*>(createFromFactory(typeName, parentItem));
        if (!object)
            throw objectTypeMessage(typeName);
        return object;
    }

    // The common object placement: creates the object of the type under the parent item,
    // sets its size and position, gives it its parent item and enters it in the object
    // registry. Throws when the factory has no object of that type.
    GUIObject* placeObject(const QString& typeName, QQuickItem& parentItem, int x, int y, int w, int h, int index);
    template<typename T>
    T* placeObjectAs(const QString& typeName, QQuickItem& parentItem, int x, int y, int w, int h, int index)
    {
        T* object = qobject_cast<T*>(placeObject(typeName, parentItem, x, y, w, h, index));
        if (!object)
            throw objectTypeMessage(typeName);
        return object;
    }
    QString objectTypeMessage(const QString& typeName) const;
    QString noItemMessage(const QString& typeName) const;

    // "img/<page>/": where the page's bitmaps lie, relative to the page file.
    QString imageDirectory() const;
    // Describes one image file beside the page to the image provider. A path that leaves
    // the project directory is registered without a picture.
    ImageProperties* createImageProperties(const QString& relativePath, bool transparent, const QColor& removeColor,
                                           int width, int height);

    // Page links: a page (or a container of pages) embedded in the link's rectangle, parsed by
    // a nested parser one level deeper. Defined in xpg/XPGPageLinks.cpp.
    GUIObject* parsePageLinkDetails(const QDomNode& details, QQuickItem& parentItem, int x, int y, int w, int h,
                                    int index);
    GUIObject* parseSinglePageLinkDetails(const QDomNode& details, QQuickItem& parentItem, int x, int y, int w,
                                          int h, int index);
    GUIObject* parseMultiPageLinkDetails(const QDomNode& details, QQuickItem& parentItem, int x, int y, int w,
                                         int h, int index);
    Page* parsePageLink(const QString& pageName, int depth, QQuickItem& parentItem);
    // The controls of page links: shown by a tag, the page of a multi link chosen by a tag,
    // and the position of a link whose "UsePosCtrl" is "true" set by tags.
    void parsePagelinkVisibleDetails(const QDomNode& details, int objectIndex);
    void parsePagelinkNumberDetails(const QDomNode& details, int objectIndex);
    void parsePagelinkPositionXDetails(const QDomNode& details, int objectIndex);
    void parsePagelinkPositionYDetails(const QDomNode& details, int objectIndex);
    void parsePagelinkPositionDetails(const QDomNode& details, int objectIndex, bool horizontal);
    void setupPageLinkPage(Page& page, int x, int y, int w, int h, int index);
    // The page list a link's "PageType" names: "general" the base pages, anything else the popups.
    const QHash<int, QString>& pageLinkList(const QString& pageType) const;
    // Whether this parser builds page links at all: not beyond the depth limit, nor beyond the
    // depth its project page's plan allows.
    bool buildsPageLinks();
    // Whether this parser may build one more embedded page for its project page.
    bool mayEmbedPage();
    // Takes the document of the page file, validated and read at most once per load.
    void loadPageDocument(const QString& filePath);

    // How many pages one project page may embed, over all depths. A project of pages that link
    // each other multiplies its pages at every level; far below this, no real one comes near.
    static constexpr int MaximumEmbeddedPages = 1000;
    // The deepest parser that still builds page links (a project page is at depth 0).
    static constexpr int LastPageLinkDepth = 4;
    // Shared by a project page's parser and every parser nested below it.
    struct PageLinkPlan
    {
        QString projectPage;
        int lastDepth = LastPageLinkDepth;
        int embedded = 0;
        bool planned = false;
        bool capWarned = false;
        // By page name: whether the page or a page it links holds a trend. Only final answers.
        QHash<QString, bool> leadsToTrend;
        // By page type: the names of the list a multi link shows, each with how often it stands
        // there; made once.
        QHash<QString, QHash<QString, int>> members;
        // By page name and links left to follow: the pages its links embed, at most
        // MaximumEmbeddedPages + 1.
        QHash<QPair<QString, int>, int> embeddedBelow;
        // By page type and links left to follow: the same summed over the whole list, each
        // member at most MaximumEmbeddedPages + 1.
        QHash<QPair<QString, int>, qint64> embeddedByList;
    };
    PageLinkPlan* pageLinkPlan();
    // Fixes how deep this page's links may nest so that it embeds no more than the maximum,
    // dropping the deepest levels first; warns when it has to.
    void planPageLinks(PageLinkPlan& plan);
    // The pages that the links of a page would embed with that many levels of links left to
    // follow; counted from the documents alone, and only up to just past the maximum. Each
    // page and level is counted once, and a multi link from the sum over its list.
    int countEmbeddedPages(const PageDocuments::LinkOutline& outline, const QString& ownName, int levels);
    int countPagesBelow(const QString& linkedPageName, int levels);
    qint64 countListBelow(const QString& pageType, int levels);
    static int capped(qint64 count);
    // The names of a page list, each with how often it stands there.
    const QHash<QString, int>& pageListMembers(const QString& pageType);
    // The names of the pages one "PageLinkDetails" element embeds (a multi link all of its
    // list but the page it stands on).
    QStringList linkedPageNames(const PageDocuments::LinkOutline::Link& link, const QString& ownName);
    // The links and trends of a linked page's file, read once per load.
    PageDocuments::LinkOutline linkOutline(const QString& linkedPageName);
    QString nestedPageName(const QString& linkedPageName) const;
    // Whether the linked page may wait unbuilt until first shown.
    bool defersLinkedPage(const QString& linkedPageName);
    // Whether the preload set holds the linked page (a project page's links only).
    bool isPreloaded(const QString& linkedPageName) const;
    bool linkLeadsToTrend(const QString& linkedPageName);
    // The checks before a linked page is built or left waiting: inside the project directory,
    // within the embedding budget of the project page.
    bool opensLinkedPage(const QString& linkedPageName);
    // Builds a page of a multi link that waited for its first show; this parser is the nested
    // configuration the link was made with.
    Page* buildWaitingPageLink(const QString& linkedPageName, QQuickItem& pageArea, bool transparent);
    // A member page of a multi link: hidden until chosen, at the container's origin.
    static void placeInMultiPage(Page& linkedPage, bool transparent);
    // Hands the nested parser of an embedded page this parser's configuration.
    void configureNestedParser(LegacyXPGParser& nested, QQuickItem& parentItem);
    // The page file of a linked page, beside this one.
    QString pageLinkFilePath(const QString& linkedPageName) const;
    static QDomDocument readPageDocument(const QString& filePath);

    // Switch lamps (xpg/XPGSwitchLamps.cpp), built after all other objects of the page.
    void parseSwitchLampList(QQuickItem& pageItem);
    void parseSwitchInfo(const QDomNode& info, QQuickItem& parentItem);
    void parseDownTouchInfo(const QDomNode& touchInfo, Lamp& lamp, int condition, int security);
    void parseUpTouchInfo(const QDomNode& touchInfo, Lamp& lamp, int condition, int security);
    void parseTouchInfo(const QDomNode& touchInfo, Lamp& lamp, LampSwitchActionTrigger trigger, int condition,
                        int security);
    void parseControlType(const QDomNode& action, Lamp& lamp, LampSwitchActionTrigger trigger, int condition,
                          int security);
    void parseLampTagWriteDetails(const QDomNode& details, Lamp& lamp, LampSwitchActionTrigger trigger, int condition,
                                  int security);
    void parseLampWriteCalculationDetails(const QDomNode& details, Lamp& lamp, LampSwitchActionTrigger trigger,
                                          int condition, int security);
    void parseLampMomentaryDetails(const QDomNode& details, Lamp& lamp, int condition, int security);
    void parseLampScriptDetails(const QDomNode& details, Lamp& lamp, LampSwitchActionTrigger trigger, int condition,
                                int security);
    void parseLampOpenPageDetails(const QDomNode& details, Lamp& lamp, LampSwitchActionTrigger trigger, int condition,
                                  int security);
    void parseLampKeyInputDetails(const QDomNode& details, Lamp& lamp, LampSwitchActionTrigger trigger, int condition,
                                  int security);
    // Gates the lamp action on the press or the release and hands its script to the run operation.
    void wireLampAction(Lamp& lamp, LampSwitchActionTrigger trigger, GUIScriptAction* action, int security,
                        RunOperation run);
    void parseStatusCount(const QDomNode& statusCount, Lamp& lamp);
    void parseStatus(const QDomNode& status, Lamp& lamp);
    void parseTextObjectCount(const QDomNode& textObjectCount, Lamp& lamp);
    void parseTextObject(const QDomNode& textObject, Lamp& lamp);
    QString parseTextObjectStringTable(Lamp& lamp, int group, int row, int state);
    void warnLampPieceSkipped(const Lamp& lamp, const QString& what) const;
    // The tag of an index of the page's tag list; empty, with a warning that the piece of the
    // lamp is skipped, when the list lacks the index.
    QString findLampTagName(const Lamp& lamp, int index, const QString& piece) const;
    QString findLampActionTagName(const Lamp& lamp, int index, const QDomNode& details) const;

    using DetailsHandler = std::function<GUIObject*(LegacyXPGParser&, const QDomNode&, QQuickItem&,
                                                    const ObjectGeometry&)>;
    static const QHash<QString, DetailsHandler>& detailsHandlers();

    QQuickItem* rootQMLParent = nullptr;
    QQuickItem* pageItem = nullptr;
    QString multiLanguageSelectorTagName;
    StringTable* stringTable = nullptr;
    AlarmManager* alarmManager = nullptr;
    DataLoggerManager* dataLoggerManager = nullptr;
    ScriptManager* scriptManager = nullptr;
    SecurityManager* securityManager = nullptr;
    ImageProvider* imageProvider = nullptr;
    QHash<int, Script*> commandScripts;
    QHash<int, QString> tagNames;
    QHash<int, int> tagDataTypes;
    QHash<int, GUIObject*> objectsByIndex;
    QHash<QString, GUIObject*> trendObjects;
    QList<Subscription*> subscriptions;
    QHash<int, ImageProperties*>* switchLampImageProperties = nullptr;
    QHash<int, QString>* basePageIndexMap = nullptr;
    QHash<int, QString>* popupPageIndexMap = nullptr;
    QSet<QString> preloadPages;
    QHash<int, QString> pageLinkActionTypes;
    QSet<int> positionControlledPageLinks;
    GUIFactory* guiFactory = nullptr;
    GUIManager* guiManager = nullptr;
    SubscriptionFactory* subscriptionFactory = nullptr;
    QList<AbstractKeyboard*> keyboards;
    QString projectDirectory;
    QStringList* modelNames = nullptr;
    QList<QStringList> inOrderDataLoggerTagNames;
    QList<QStringList> dataLoggerDisplayNames;
    bool delayLoading = true;
    QString pageName;
    Page* page = nullptr;
    // Alarm column type names of the page file.
    QHash<QString, AlarmColumn::ColumnType> alarmColumnTypes;

    // Page links: the page documents of the load, and the plan shared down the nesting.
    std::shared_ptr<PageDocuments> pageDocuments;
    std::shared_ptr<PageLinkPlan> sharedPageLinkPlan;
    LinkedPageAdopter linkedPageAdopter;
    QList<QPointer<MultiPage>> waitingPageLinks;
    // Switch lamps made so far, for their names in warnings.
    int lampCount = 0;
};

} // namespace orvan
