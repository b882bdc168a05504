// Page links: single and multi links, the nested parse of the linked pages with the host's
// configuration, the depth limit, the preload rule, pages read once per load, the cap on
// embedded pages, and the page-link controls, on real pages built offscreen.

#include "XPGTestHarness.h"

#include "LegacyPageLinkXPGParser.h"
#include "PageDocuments.h"
#include "ParserTestSupport.h"
#include "gui/MultiPage.h"
#include "gui/Popup.h"
#include "gui/Rectangle.h"
#include "subscriptions/PageLinkPositionSubscription.h"
#include "subscriptions/SinglePageLinkSubscription.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using namespace orvan;

namespace {

// A page file with these objects and tags, 200 × 100 in the colour.
QString pageXml(const QString& objects, const QString& pageType = QStringLiteral("Base"),
                const QString& color = QStringLiteral("#ffffff"), const QString& tags = QString(), int openCommand = -1)
{
    // The four-argument arg() fills %1 to %4 in one pass, so markers inside one inserted text are
    // not taken for another's place. The later arg(openCommand) fills the lowest marker still
    // present, %5, so objects and tags must not bring markers of their own. The corner (5, 6) is
    // deliberately not the origin: 205 - 5 and 106 - 6 give the 200 × 100 size, and an embedded
    // page that kept its file's position would show it.
    return QStringLiteral("<ZolmetPageFile><FileInformation X1=\"5\" Y1=\"6\" X2=\"205\" Y2=\"106\" PageType=\"%1\" "
                          "PageColor=\"%2\" OpenCommandIndex=\"%5\" CloseCommandIndex=\"-1\" Level=\"0\"/>"
                          "<NumberOfObjectBase>%3</NumberOfObjectBase><SwitchLampObjInfos/>"
                          "<NumberOfFullTagInfo value=\"0\">%4</NumberOfFullTagInfo><NumberOfRearTagInfo/>"
                          "</ZolmetPageFile>")
        .arg(pageType, color, objects, tags)
        .arg(openCommand);
}

// A page-link object at (x, y), 100 × 50, with the "PageLinkDetails" attributes given.
QString linkObject(int index, const QString& attributes, const QString& controls = QString(), int x = 10, int y = 20)
{
    // These arg() calls run one after another, each filling the lowest marker left, so the order
    // of the calls must follow the numbers. A marker left inside the attributes would be filled by
    // x or y instead; the controls go in last and are not scanned again. With the default position
    // the object spans (10, 20) to (110, 70).
    return QStringLiteral("<ObjectBase index=\"%1\" ObjectX1=\"%3\" ObjectY1=\"%4\" ObjectX2=\"%5\" ObjectY2=\"%6\" "
                          "ObjectText=\"Link%1\"><PageLinkDetails %2/>%7</ObjectBase>")
        .arg(index)
        .arg(attributes)
        .arg(x)
        .arg(y)
        .arg(x + 100)
        .arg(y + 50)
        .arg(controls);
}

// A link shown without a tag, for tests that only need the embedding. The object is named after
// its index, so singleLink(3, 2) can be looked up by index 3 or by the name "link3", and embeds
// the page numbered 2.
QString singleLink(int index, int pageNumber, const QString& pageType = QStringLiteral("general"))
{
    // UsePosCtrl is written out even though it is false: a link whose details lack it fails the
    // parse, as linkedFileFailures() checks.
    return linkObject(index, QStringLiteral("ControlType=\"AlwaysVisible\" BackgroundShow=\"visible\" "
                                            "PageType=\"%1\" PageNum=\"%2\" UsePosCtrl=\"false\"")
                                 .arg(pageType)
                                 .arg(pageNumber));
}

// There is no PageNum here, as a multi link takes its pages from the page list itself, leaving out
// the page that holds the link. Which pages it embeds therefore depends on what the test has added
// by the time it parses.
QString multiLink(int index, const QString& background = QStringLiteral("visible"))
{
    return linkObject(index, QStringLiteral("ControlType=\"MultiPageTag\" BackgroundShow=\"%1\" PageType=\"general\" "
                                            "UsePosCtrl=\"false\"")
                                 .arg(background));
}

// Covers the full 200 × 100 page, so a pixel taken anywhere on the embedded page shows the colour.
// The name comes from the index, which means that rectangle(1) on two pages registers two objects
// as "fill1".
QString rectangle(int index, const QString& color = QStringLiteral("#ff0000"))
{
    // The colour fills both uses of %2, so the outline cannot be told from the filling when a test
    // reads pixels.
    return QStringLiteral("<ObjectBase index=\"%1\" ObjectX1=\"0\" ObjectY1=\"0\" ObjectX2=\"200\" ObjectY2=\"100\" "
                          "ObjectText=\"Fill%1\"><RectDetails PenColor=\"%2\" BackgroundColor=\"%2\" "
                          "BackgroundMode=\"fill\"/></ObjectBase>")
        .arg(index)
        .arg(color);
}

// A control is tied to its object by ControlObjectIndex, not by the element it is nested in, so
// objectIndex has to match the index of the object meant. An index that no object has yields a
// control without effect, which pageLinkControls() relies on.
QString controlXml(int objectIndex, const QString& type, const QString& detailsAttributes)
{
    // The type is used twice, as the ControlType and as the start of the details element: "Show"
    // gives ControlType="Show" and an element ShowDetails holding the attributes given.
    return QStringLiteral("<ControlBase index=\"0\" ControlObjectIndex=\"%1\" ControlType=\"%2\" "
                          "ControlConditionID=\"-1\" ControlLevel=\"0\"><%2Details %3/></ControlBase>")
        .arg(objectIndex)
        .arg(type, detailsAttributes);
}

// A trend object named "Trend", index 1.
QString trendObject()
{
    // Index and name are fixed, so a page can hold this object once and not together with
    // rectangle(1). Copies on different pages share the name "trend", which lets the tests count
    // trends by that one key.
    return QStringLiteral(
        "<ObjectBase index=\"1\" ObjectX1=\"0\" ObjectY1=\"0\" ObjectX2=\"40\" ObjectY2=\"40\" ObjectText=\"Trend\">"
        "<TrendDetails DisplayRangeMinute=\"10\" GridColor=\"#808080\" TrendBackgroundColor=\"#000000\" "
        "BackgroundColor=\"#ffffff\" RightBasis=\"true\" XGridNo=\"4\" YGridNo=\"4\" ToolOK=\"true\" GridOK=\"true\" "
        "LegendOK=\"true\" LegendDateOK=\"false\" DateType=\"yy/MM/dd\" ShowYAxisLabels=\"true\" "
        "ShowXAxisLabels=\"true\"/></ObjectBase>");
}

// A black square "Shown", index 2, shown by the Bit tag of tag index 1.
QString shownByTag()
{
    // Index 2 leaves index 1 free for a trend or a rectangle on the same page. PointIndex="1"
    // refers to the tag numbering, which is separate from the object numbering, so the page must
    // also be given tagInfo() or a tag with index 1.
    return QStringLiteral(
               "<ObjectBase index=\"2\" ObjectX1=\"0\" ObjectY1=\"50\" ObjectX2=\"40\" ObjectY2=\"90\" ObjectText=\"Shown\">"
               "<RectDetails PenColor=\"#000000\" BackgroundColor=\"#000000\" BackgroundMode=\"fill\"/>%1</ObjectBase>")
        .arg(controlXml(2, QStringLiteral("Show"), QStringLiteral("PointIndex=\"1\" Condition=\"0\"")));
}

QString tagInfo(const QString& tagName)
{
    // The index has to stay 1, the PointIndex that shownByTag() refers to.
    return QStringLiteral("<TagInfo index=\"1\" TagName=\"%1\" DataType=\"Bit\"/>").arg(tagName);
}

// A project directory of page files for one test, with its page lists in the harness.
class LinkProject
{
public:
    explicit LinkProject(XPGTestHarness& target)
        : harness(target)
    {
    }

    // Writes the file and lists it as a base page, so the page becomes reachable by "general"
    // links and joins the pages of every multi link over that list. The list holds the bare name;
    // the file extension is added when writing and parsing.
    void addPage(int number, const QString& name, const QString& xml)
    {
        write(name, xml);
        harness.basePages.insert(number, name);
    }

    // Writes only the file. Tests use it directly to replace a page already listed, to put a page
    // in the popup list alone, or to leave a listed page without a file.
    void write(const QString& name, const QString& xml) const
    {
        QFile file(dir.filePath(name + QStringLiteral(".XPG.xml")));
        // QVERIFY returns from the function it stands in, so this helper has to return void. A
        // failure here is recorded but ends write(), not the test that called it.
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The file is flushed and closed when it goes out of scope at the end of this function,
        // before any parse reads it.
        file.write(xml.toUtf8());
    }

    // Returns the parser's error text. An empty string means that the parse succeeded, which is
    // why the tests compare with QString().
    QString parse(const QString& name) { return harness.parseErrorAt(dir.filePath(name + QStringLiteral(".XPG.xml"))); }

    // Counts the pages the factory has made so far, the parsed host included and each embedded
    // copy separately. The containers of multi links are not in this count: a host whose multi
    // link finds no other page gives 1.
    int pagesMade() const { return harness.factory.getCreatedCounts().value(QStringLiteral("page")); }

    XPGTestHarness& harness;
    // The directory and its files are removed with this object, so it has to live until the last
    // parse that reads from it is done.
    QTemporaryDir dir;
};

// Keeps the parser's order, so a test can address the results by position. The cast also accepts
// classes derived from T, and the pointers stay owned by whoever owned them before.
template<typename T>
QList<T*> subscriptionsOf(LegacyXPGParser& parser)
{
    QList<T*> found;
    for (Subscription* subscription : parser.getSubscriptions()) {
        if (auto* typed = qobject_cast<T*>(subscription))
            found.append(typed);
    }
    return found;
}

// Stands in for the loader: takes what the pages of multi links built on first show made.
struct Adopter
{
    // The adopter owns the subscriptions handed to it. The tests declare it after the harness, so
    // it is destroyed first and the subscriptions go before the GUI objects they are bound to.
    ~Adopter() { qDeleteAll(subscriptions); }

    // Has to be called before the parse: having an adopter is what makes the parser leave pages of
    // multi links waiting instead of building them at once.
    void install(LegacyXPGParser& parser)
    {
        // The callback keeps a pointer to this adopter, so the adopter must stay in place for as
        // long as a waiting page can still be shown.
        parser.setLinkedPageAdopter([this](QList<Subscription*>& made, const QList<QPointer<MultiPage>>& waiting) {
            ++calls;
            subscriptions.append(made);
            waitingLinks.append(waiting);
        });
    }

    // Counts the hand-overs, one for each page built on showing, even if that page made no
    // subscription.
    int calls = 0;
    QList<Subscription*> subscriptions;
    QList<QPointer<MultiPage>> waitingLinks;
};

} // namespace

// Each test makes its own harness and temporary project, so registries, page lists and files do
// not carry over from one test to the next. The "skip-validation" property is the exception, as it
// belongs to the application object; init() resets it. The slots ending in _data supply the rows
// for the test of the same name.
class tst_XPGPageLinks : public QObject
{
    Q_OBJECT

private slots:
    void init();

    void singleLinkEmbedsPlainPage();
    void linkAttributes_data();
    void linkAttributes();
    void multiLinkHoldsTheOtherPages();
    void linkedPageSubscriptionsAndTrendsJoinTheHost();
    void nesting_data();
    void nesting();
    void linkedFileFailures_data();
    void linkedFileFailures();
    void linkOutsideProjectIsNotOpened();
    void preloadRule();
    void pagesComeFromTheLoadsDocuments();
    void onlySharedDocumentsOutliveTheirParse();
    void manyLinkedPagesAreCapped();
    void tooManyDirectLinksAreCapped();
    void pageLinkControls();
    void positionControlsNeedUsePosCtrl();
    void multiLinkSwitchedByItsTagRendered_data();
    void multiLinkSwitchedByItsTagRendered();
    void waitingPagesAreBuiltWhenFirstShown();
    void pageReachingATrendThroughACycleIsBuilt();
    void waitingPageFailures();
    void hostShownBeforeItsTagBuildsTheLowestPage();
};

void tst_XPGPageLinks::init()
{
    // Qt Test calls init() before each test function and each data row. Some tests switch
    // validation off and do not restore it, so without this reset the later tests would accept
    // files that the schema rejects.
    QCoreApplication::instance()->setProperty("skip-validation", false);
}

void tst_XPGPageLinks::singleLinkEmbedsPlainPage()
{
    XPGTestHarness harness;
    LinkProject project(harness);
    // The linked file says popup and has an open script: embedded, it is a plain page without it.
    Script openScript(QStringLiteral("open"), QStringLiteral("tag.setTag('a', 1);"), Script::Mode(1));
    // The script gets a body and a used tag so that it is a real one. An empty script would make
    // the check for a missing open script pass for the wrong reason.
    openScript.insertUsedTag({ QStringLiteral("a") });
    // Key 7 is the OpenCommandIndex written into the child's file below, so the child does name an
    // existing script.
    harness.commandScripts.insert(7, &openScript);
    harness.configure(*harness.parser);
    project.addPage(1, QStringLiteral("Host"), pageXml(singleLink(3, 2)));
    project.addPage(2, QStringLiteral("Child"), pageXml(rectangle(1), QStringLiteral("Popup"), QStringLiteral("#00ff00"),
                                                        QString(), 7));

    QCOMPARE(project.parse(QStringLiteral("Host")), QString());
    // Index 3 is the link's index in the host: the embedded page takes the link object's place in
    // the host's registry.
    auto* linked = harness.object<Page>(3);
    QVERIFY(linked);
    // The type is decided by the embedding and not by the file, whose PageType is "Popup".
    QVERIFY(!qobject_cast<Popup*>(linked));
    QCOMPARE(linked->getOpenScript(), QString());
    QVERIFY(linked->isVisible());
    QVERIFY(harness.parser->getSubscriptions().isEmpty());
    // Position and size come from the link object, (10, 20) and 100 × 50, not from the linked
    // file's 200 × 100. Pages in a multi link behave differently and keep their own size.
    QCOMPARE(QRect(linked->getX(), linked->getY(), linked->getWidth(), linked->getHeight()), QRect(10, 20, 100, 50));
    QCOMPARE(linked->getBackgroundColor(), QColor(QStringLiteral("#00ff00")));
    QCOMPARE(linked->getObjectParentItem(), harness.page()->getItem());
    QCOMPARE(harness.guiManager.getGUIObjects(QStringLiteral("link3")), QList<GUIObject*>{ linked });
    // The linked page's own objects are registered by name, not in the host's object registry.
    QCOMPARE(harness.guiManager.getGUIObjects(QStringLiteral("fill1")).size(), 1);
    // The child's rectangle has index 1 in its own file, but index 1 means nothing in the host.
    // Because the registries are separate, linked pages may reuse each other's indexes.
    QCOMPARE(harness.parser->findGUIObjectByIndex(1), nullptr);
}

void tst_XPGPageLinks::linkAttributes_data()
{
    QTest::addColumn<QString>("attributes");
    QTest::addColumn<bool>("made");
    QTest::addColumn<QString>("actionType"); // empty: none recorded
    QTest::addColumn<bool>("positionControlled");
    QTest::addColumn<QColor>("background");

    // The colour of the linked page's file. A link with a visible background keeps it, and an
    // invisible one turns it transparent.
    const QColor own(QStringLiteral("#00ff00"));
    // The ActionType is present in the attributes, yet nothing is expected to be recorded, because
    // the control type is "AlwaysVisible". Position control does not depend on the control type in
    // this way and is recorded.
    QTest::addRow("always visible records no action type")
        << "ControlType=\"AlwaysVisible\" BackgroundShow=\"visible\" PageType=\"general\" PageNum=\"2\" "
           "UsePosCtrl=\"true\" ActionType=\"ShowWhenOff\""
        << true << "" << true << own;
    QTest::addRow("single tag link records its action type")
        << "ControlType=\"SinglePageTag\" BackgroundShow=\"invisible\" PageType=\"general\" PageNum=\"2\" "
           "UsePosCtrl=\"false\" ActionType=\"ShowWhenOff\""
        << true << "ShowWhenOff" << false << QColor(Qt::transparent);
    QTest::addRow("UsePosCtrl True is not true")
        << "ControlType=\"AlwaysVisible\" BackgroundShow=\"visible\" PageType=\"general\" PageNum=\"2\" "
           "UsePosCtrl=\"True\""
        << true << "" << false << own;
    // Number 5 exists only in the popup list, so the page can be found only if PageType selects
    // that list.
    QTest::addRow("popup list") << "ControlType=\"AlwaysVisible\" BackgroundShow=\"visible\" PageType=\"popup\" "
                                   "PageNum=\"5\" UsePosCtrl=\"false\""
                                << true << "" << false << own;
    QTest::addRow("any other page type uses the popup list")
        << "ControlType=\"AlwaysVisible\" BackgroundShow=\"visible\" PageType=\"keypad\" PageNum=\"5\" "
           "UsePosCtrl=\"false\""
        << true << "" << false << own;
    // No page is made, but the action type and the position control are still expected: the link's
    // attributes are recorded whether or not its page number is found.
    QTest::addRow("number not in the base list")
        << "ControlType=\"SinglePageTag\" BackgroundShow=\"visible\" PageType=\"general\" PageNum=\"5\" "
           "UsePosCtrl=\"true\" ActionType=\"ShowWhenOn\""
        << false << "ShowWhenOn" << true << QColor();
    // A link of unknown kind leaves no trace. UsePosCtrl is "true" here and is still not recorded,
    // in contrast to the row above.
    QTest::addRow("unknown control type") << "ControlType=\"Other\" BackgroundShow=\"visible\" PageType=\"general\" "
                                             "PageNum=\"2\" UsePosCtrl=\"true\""
                                          << false << "" << false << QColor();
}

void tst_XPGPageLinks::linkAttributes()
{
    QFETCH(QString, attributes);
    QFETCH(bool, made);
    QFETCH(QString, actionType);
    QFETCH(bool, positionControlled);
    QFETCH(QColor, background);

    QCoreApplication::instance()->setProperty("skip-validation", true); // a control type the schema does not know
    XPGTestHarness harness;
    LinkProject project(harness);
    project.addPage(1, QStringLiteral("Host"), pageXml(linkObject(3, attributes)));
    project.addPage(2, QStringLiteral("Child"), pageXml(QString(), QStringLiteral("Base"), QStringLiteral("#00ff00")));
    // Popup number 5 leads to the same file as base number 2, so the rows for both lists can
    // expect the same colour.
    harness.popupPages.insert(5, QStringLiteral("Child"));

    QCOMPARE(project.parse(QStringLiteral("Host")), QString());
    auto* linked = harness.object<Page>(3);
    QCOMPARE(linked != nullptr, made);
    // The host accounts for one page and the linked page for the second.
    QCOMPARE(project.pagesMade(), made ? 2 : 1);
    // Rows that make no page have no background to compare; their QColor() only fills the column.
    if (linked)
        QCOMPARE(linked->getBackgroundColor(), background);
    // value() returns an empty string for an index that is not in the map, so the rows with an
    // empty action type cover links that recorded nothing.
    QCOMPARE(harness.parser->getPageLinkActionTypes().value(3), actionType);
    QCOMPARE(harness.parser->getPositionControlledPageLinks().contains(3), positionControlled);
}

void tst_XPGPageLinks::multiLinkHoldsTheOtherPages()
{
    XPGTestHarness harness;
    LinkProject project(harness);
    project.addPage(1, QStringLiteral("One"), pageXml(rectangle(1), QStringLiteral("Base"), QStringLiteral("#111111")));
    project.addPage(2, QStringLiteral("Two"), pageXml(multiLink(4, QStringLiteral("invisible"))));
    project.addPage(3, QStringLiteral("Three"), pageXml(QString(), QStringLiteral("Base"), QStringLiteral("#333333")));

    // The parse starts from page 2, in the middle of the list, so leaving the host out shows as a
    // gap: pages 1 and 3 are expected.
    QCOMPARE(project.parse(QStringLiteral("Two")), QString());
    auto* container = harness.object<MultiPage>(4);
    QVERIFY(container);
    QCOMPARE(QRect(container->getX(), container->getY(), container->getWidth(), container->getHeight()),
             QRect(10, 20, 100, 50));
    QCOMPARE(container->getPageNumbers(), (QList<int>{ 1, 3 }));
    for (int number : { 1, 3 }) {
        Page* page = container->getPage(number);
        QVERIFY(page);
        // The file's corner (5, 6) is dropped, so each page sits at the container's origin and
        // switching pages does not move the contents.
        QCOMPARE(QPoint(page->getX(), page->getY()), QPoint(0, 0));
        // Its own size stays; only its background goes.
        QCOMPARE(QSize(page->getWidth(), page->getHeight()), QSize(200, 100));
        QCOMPARE(page->getBackgroundColor(), QColor(Qt::transparent));
        QCOMPARE(page->getObjectParentItem(), container->getItem());
    }
    // Pages are chosen by page number and not by position in the list: 3 selects the second of the
    // two pages held.
    container->setTagValue(3);
    QVERIFY(!container->getPage(1)->isVisible());
    QVERIFY(container->getPage(3)->isVisible());
}

void tst_XPGPageLinks::linkedPageSubscriptionsAndTrendsJoinTheHost()
{
    XPGTestHarness harness;
    LinkProject project(harness);
    project.addPage(1, QStringLiteral("Host"), pageXml(trendObject() + singleLink(3, 2)));
    // Trend and square use object indexes 1 and 2, and the host has a trend with index 1 as well.
    // The square's control must be resolved against the child's own objects and tags, as the host
    // has no tag at all.
    project.addPage(2, QStringLiteral("Child"), pageXml(trendObject() + shownByTag(), QStringLiteral("Base"),
                                                        QStringLiteral("#ffffff"), tagInfo(QStringLiteral("Child.Show"))));

    QCOMPARE(project.parse(QStringLiteral("Host")), QString());
    // Both trends of the name stay, the host's and the linked page's.
    using Trends = QMultiHash<QString, GUIObject*>;
    QCOMPARE(Trends(harness.parser->getTrendObjects()).values(QStringLiteral("trend")).size(), 2);
    // The linked page's subscription is the host's now, bound to the linked page's object.
    QCOMPARE(harness.parser->getSubscriptions().size(), 1);
    auto* show = qobject_cast<GUISubscription*>(harness.parser->getSubscriptions().first());
    QVERIFY(show);
    // Tag names are compared in lower case: the file says "Child.Show".
    QCOMPARE(show->getTagName(), QStringLiteral("child.show"));
    QCOMPARE(harness.guiManager.getGUIObjects(QStringLiteral("shown")), QList<GUIObject*>{ show->getGUIObject() });
    // A value takes effect in two steps, update() with the value and then applyPendingValue(). The
    // tests that check a visible result call both.
    show->update(false);
    show->applyPendingValue();
    QVERIFY(!show->getGUIObject()->isVisible());
}

void tst_XPGPageLinks::nesting_data()
{
    QTest::addColumn<QStringList>("pages"); // page i is number i + 1
    QTest::addColumn<int>("pagesMade");      // the parsed first page and every embedded copy

    // Each page holds the objects given; %n is a single link to page n.
    QTest::addRow("chain stops five levels below the project page")
        << QStringList{ "%2", "%3", "%4", "%5", "%6", "%7", "%8", "" } << 6;
    // No cycle is detected as such. The depth limit ends it: the project page and five copies of
    // itself, one inside the other.
    QTest::addRow("a page that links itself") << QStringList{ "%1" } << 6;
    QTest::addRow("A and B link each other") << QStringList{ "%2", "%1" } << 6;
    // The only page in the list is the host, so its container stays empty and just the host itself
    // is counted.
    QTest::addRow("a multi link on a page alone skips it") << QStringList{ "multi" } << 1;
    // Host 1 with a multi link over 1 and 2, page 2 with one too: 2, 1, 2, 1, 2 below it.
    QTest::addRow("multi links on two pages") << QStringList{ "multi", "multi" } << 6;
    // Three pages, each a multi link over the others: 2 + 4 + 8 + 16 + 32 copies.
    QTest::addRow("multi links on three pages") << QStringList{ "multi", "multi", "multi" } << 63;
}

void tst_XPGPageLinks::nesting()
{
    QFETCH(QStringList, pages);
    QFETCH(int, pagesMade);

    XPGTestHarness harness;
    LinkProject project(harness);
    // Page i of the row gets number i + 1. An entry such as "%2" becomes a single link to page 2,
    // "multi" a multi link, and an empty entry a page without objects. Each page uses index 1 for
    // its link, which works as each page has its own object indexes.
    for (int i = 0; i < pages.size(); ++i) {
        QString objects;
        if (pages.at(i) == QLatin1String("multi"))
            objects = multiLink(1);
        else if (pages.at(i).startsWith(QLatin1Char('%')))
            objects = singleLink(1, pages.at(i).mid(1).toInt());
        project.addPage(i + 1, QStringLiteral("P%1").arg(i + 1), pageXml(objects));
    }
    QCOMPARE(project.parse(QStringLiteral("P1")), QString());
    QCOMPARE(project.pagesMade(), pagesMade);
}

void tst_XPGPageLinks::linkedFileFailures_data()
{
    QTest::addColumn<QString>("childXml"); // empty: no file
    QTest::addColumn<QString>("message");  // %1: the child's path

    // A file that is not there is said to be missing, not to be invalid.
    QTest::addRow("missing file") << QString() << "%1 is missing";
    // The file exists and can be read, but its content breaks the schema, so this row needs
    // validation switched on.
    QTest::addRow("invalid file") << "<ZolmetPageFile><Nonsense/></ZolmetPageFile>" << "%1 is not valid";
    // The fault is in the second file, and the message has to name that page, the element and the
    // attribute: Child, PageLinkDetails, UsePosCtrl. Parsing the host reports it unchanged.
    QTest::addRow("attribute missing in the linked page")
        << pageXml("<ObjectBase index=\"1\" ObjectX1=\"0\" ObjectY1=\"0\" ObjectX2=\"5\" ObjectY2=\"5\" "
                   "ObjectText=\"Bad\"><PageLinkDetails ControlType=\"AlwaysVisible\" BackgroundShow=\"visible\" "
                   "PageType=\"general\" PageNum=\"1\"/></ObjectBase>")
        << "Child:PageLinkDetails:UsePosCtrl is NULL";
}

void tst_XPGPageLinks::linkedFileFailures()
{
    QFETCH(QString, childXml);
    QFETCH(QString, message);

    XPGTestHarness harness;
    LinkProject project(harness);
    project.addPage(1, QStringLiteral("Host"), pageXml(singleLink(3, 2)));
    // The child is listed without being written, which is what the row for the missing file needs;
    // the other rows write it just below.
    harness.basePages.insert(2, QStringLiteral("Child"));
    if (!childXml.isEmpty())
        project.write(QStringLiteral("Child"), childXml);
    // The text is put together here because the temporary path is known only now. A message
    // without the marker passes through unchanged.
    QCOMPARE(project.parse(QStringLiteral("Host")),
             message.replace(QStringLiteral("%1"), project.dir.filePath(QStringLiteral("Child.XPG.xml"))));
}

// Sets up its files by hand, as LinkProject keeps its pages directly in the temporary directory,
// and this test needs a page one level above the project.
void tst_XPGPageLinks::linkOutsideProjectIsNotOpened()
{
    XPGTestHarness harness;
    QTemporaryDir outer;
    QVERIFY(QDir(outer.path()).mkdir(QStringLiteral("project")));
    // A well-formed page that does exist, so neither a missing file nor a failed validation can be
    // the reason that it is not embedded.
    QFile secret(outer.filePath(QStringLiteral("Secret.XPG.xml")));
    QVERIFY(secret.open(QIODevice::WriteOnly));
    secret.write(pageXml(QString()).toUtf8());
    // Closed explicitly because the QFile lives until the end of the test; the content has to be
    // on disk before the parse.
    secret.close();
    QFile host(outer.filePath(QStringLiteral("project/Host.XPG.xml")));
    QVERIFY(host.open(QIODevice::WriteOnly));
    host.write(pageXml(singleLink(3, 2)).toUtf8());
    host.close();
    harness.basePages.insert(2, QStringLiteral("../Secret"));

    // ignoreMessage() has to come before the call that warns, and the test fails if the message
    // never arrives. The warning is thus checked, not merely silenced.
    QTest::ignoreMessage(QtWarningMsg, "Host: the linked page ../Secret lies outside the project directory; not opened");
    // The refused link is no error: the host still loads, just without an object at index 3.
    QCOMPARE(harness.parseErrorAt(host.fileName()), QString());
    QCOMPARE(harness.object(3), nullptr);
    QCOMPARE(harness.factory.getCreatedCounts().value(QStringLiteral("page")), 1);
}

void tst_XPGPageLinks::preloadRule()
{
    XPGTestHarness harness;
    LinkProject project(harness);
    // Host links Child, Child links Grand; both are in the preload set.
    project.addPage(1, QStringLiteral("Host"), pageXml(singleLink(3, 2)));
    project.addPage(2, QStringLiteral("Child"), pageXml(rectangle(1) + singleLink(3, 3)));
    project.addPage(3, QStringLiteral("Grand"), pageXml(rectangle(1)));
    // The entries are file names in lower case with their extension, while the page list holds
    // "Child" and "Grand" without one.
    harness.parser->setPreloadMap({ QStringLiteral("child.xpg.xml"), QStringLiteral("grand.xpg.xml") });
    harness.parser->delayLoadingQml(true);

    QCOMPARE(project.parse(QStringLiteral("Host")), QString());
    const QList<GUIObject*> child = harness.guiManager.getGUIObjects(QStringLiteral("fill1"));
    // Both rectangles are named "Fill1" on their own pages, so one name finds the child's and the
    // grandchild's object.
    QCOMPARE(child.size(), 2);
    // Objects register in parse order: the child's rectangle, then the grandchild's.
    QVERIFY2(!child.at(0)->isDelayed(), "a preloaded page linked from a project page is made at once");
    // Grand is in the preload set too, so the set alone does not decide. The rule applies only to
    // links on the project page itself.
    QVERIFY2(child.at(1)->isDelayed(), "inside an embedded page, every link is delay-loaded");
}

void tst_XPGPageLinks::pagesComeFromTheLoadsDocuments()
{
    XPGTestHarness harness;
    LinkProject project(harness);
    // Two links to Child, and Child linked again from Other: one read of each file.
    project.addPage(1, QStringLiteral("Host"), pageXml(singleLink(3, 2) + singleLink(4, 2) + singleLink(5, 3)));
    project.addPage(2, QStringLiteral("Child"), pageXml(QString(), QStringLiteral("Base"), QStringLiteral("#0000ff")));
    project.addPage(3, QStringLiteral("Other"), pageXml(singleLink(1, 2)));

    // What the load already holds for Child is what its copies are built from, not the file.
    PageDocuments documents;
    int reads = 0;
    // Takes the path and returns the parsed document, empty if the file cannot be opened. The
    // counter shows how often the store had to go to this reader instead of answering from what it
    // holds.
    const auto countingReader = [&reads](const QString& path) {
        ++reads;
        QFile file(path);
        QDomDocument read;
        if (file.open(QIODevice::ReadOnly))
            read.setContent(&file);
        return read;
    };
    const QString childPath = project.dir.filePath(QStringLiteral("Child.XPG.xml"));
    // Puts the blue version of Child into the store before the parse. The file is then overwritten
    // with a red one, so the colour of the copies tells which source they were built from.
    documents.document(childPath, countingReader);
    project.write(QStringLiteral("Child"), pageXml(QString(), QStringLiteral("Base"), QStringLiteral("#ff0000")));
    harness.parser->setPageDocuments(documents);

    QCOMPARE(project.parse(QStringLiteral("Host")), QString());
    for (int index : { 3, 4 })
        QCOMPARE(harness.object(index)->getBackgroundColor(), QColor(QStringLiteral("#0000ff")));
    // The one read is the one made above for filling the store; asking for Child during the parse
    // did not repeat it.
    QCOMPARE(reads, 1);
    // One read for each of Child, Host and Other, although Child is embedded three times.
    QCOMPARE(documents.readCount(), 3);
    // Host, the two copies of Child it links, Other, and the copy of Child inside Other.
    QCOMPARE(project.pagesMade(), 5);
}

void tst_XPGPageLinks::onlySharedDocumentsOutliveTheirParse()
{
    XPGTestHarness harness;
    LinkProject project(harness);
    // Host's links are planned from its own outline; Child is embedded twice.
    project.addPage(1, QStringLiteral("Host"), pageXml(singleLink(3, 2) + singleLink(4, 2)));
    project.addPage(2, QStringLiteral("Child"), pageXml(QString()));
    PageDocuments documents;
    harness.parser->setPageDocuments(documents);
    QCOMPARE(project.parse(QStringLiteral("Host")), QString());
    QCOMPARE(documents.readCount(), 2);

    // Asks for the release of both documents. Child was used for two copies and is kept; Host was
    // used for one parse and is dropped.
    for (const QString& name : { QStringLiteral("Host"), QStringLiteral("Child") })
        documents.releaseUnshared(project.dir.filePath(name + QStringLiteral(".XPG.xml")));
    int reads = 0;
    // This reader runs only when the store does not hold the document, so the counter tells a kept
    // document from a released one. What it returns does not matter here.
    const auto countingReader = [&reads](const QString&) {
        ++reads;
        return QDomDocument();
    };
    // Child is asked for first, while the counter is still 0; the request for Host then has to
    // raise it to exactly 1.
    documents.document(project.dir.filePath(QStringLiteral("Child.XPG.xml")), countingReader);
    QCOMPARE(reads, 0);
    // Reading its outline was no second use: the page's document went with its parse.
    documents.document(project.dir.filePath(QStringLiteral("Host.XPG.xml")), countingReader);
    QCOMPARE(reads, 1);
}

void tst_XPGPageLinks::manyLinkedPagesAreCapped()
{
    XPGTestHarness harness;
    LinkProject project(harness);
    // Six pages, each a multi link over the others: 5 + 25 + 125 + 625 + 3125 pages to five
    // levels, 780 to four.
    for (int number = 1; number <= 6; ++number)
        project.addPage(number, QStringLiteral("P%1").arg(number), pageXml(multiLink(1)));

    // Five levels would give 3905 copies, over the limit of 1000, so the depth is cut by one for
    // the entire page. This is settled before building, which keeps the result from depending on
    // which links come first.
    QTest::ignoreMessage(QtWarningMsg, "P1: its page links would embed more than 1000 pages; links are followed 4 deep "
                                       "only");
    QCOMPARE(project.parse(QStringLiteral("P1")), QString());
    // The host, and 5 + 25 + 125 + 625 copies on the four levels that remain.
    QCOMPARE(project.pagesMade(), 1 + 780);
    // The levels kept are whole: the project page's own link holds every other page.
    QCOMPARE(harness.object<MultiPage>(1)->getPageNumbers(), (QList<int>{ 2, 3, 4, 5, 6 }));
}

void tst_XPGPageLinks::tooManyDirectLinksAreCapped()
{
    XPGTestHarness harness;
    LinkProject project(harness);
    // The link uses the popup list, and the host is only in the base list, so no entry is left out
    // as the page's own.
    project.addPage(1, QStringLiteral("Host"), pageXml(linkObject(
        1, QStringLiteral("ControlType=\"MultiPageTag\" BackgroundShow=\"visible\" PageType=\"popup\" UsePosCtrl=\"false\""))));
    project.write(QStringLiteral("Leaf"), pageXml(QString()));
    // All 1005 entries name the same small file, so the test reaches the limit through the number
    // of copies without writing that many files.
    for (int number = 1; number <= 1005; ++number)
        harness.popupPages.insert(number, QStringLiteral("Leaf"));

    // Lowering the depth cannot help here, because the first level alone is over the limit. Pages
    // are then dropped one by one, and the warning differs from the one for deep nesting.
    QTest::ignoreMessage(QtWarningMsg, "Host: more than 1000 embedded pages; the remaining page links are not built");
    QCOMPARE(project.parse(QStringLiteral("Host")), QString());
    // The limit counts embedded pages only, so the host comes on top of the 1000.
    QCOMPARE(project.pagesMade(), 1 + 1000);
    QCOMPARE(harness.object<MultiPage>(1)->getPageNumbers().size(), 1000);
}

void tst_XPGPageLinks::pageLinkControls()
{
    XPGTestHarness harness;
    LinkProject project(harness);
    const QString tags = QStringLiteral("<TagInfo index=\"1\" TagName=\"Panel.Show\" DataType=\"Bit\"/>"
                                        "<TagInfo index=\"2\" TagName=\"Panel.Page\" DataType=\"Int\"/>");
    // The %1 stays open for the action type. It has to be filled before the text goes into
    // linkObject(), whose own arg() calls would otherwise fill it.
    const QString linkAttributes = QStringLiteral("BackgroundShow=\"visible\" PageType=\"general\" PageNum=\"2\" "
                                                  "UsePosCtrl=\"false\" ActionType=\"%1\"");
    // A template with object index 0. The links below replace "0" only where ControlType follows
    // it, which matches ControlObjectIndex and leaves index and ControlLevel alone. They work on a
    // copy, as replace() changes the string in place.
    const QString visible = controlXml(0, QStringLiteral("PagelinkVisible"), QStringLiteral("PointVisible=\"1\""));
    project.addPage(
        1, QStringLiteral("Host"),
        pageXml(linkObject(3, QStringLiteral("ControlType=\"SinglePageTag\" ") + linkAttributes.arg("ShowWhenOff"),
                           QString(visible).replace("\"0\" ControlType", "\"3\" ControlType"))
                    + linkObject(4, QStringLiteral("ControlType=\"AlwaysVisible\" ") + linkAttributes.arg("ShowWhenOff"),
                                 QString(visible).replace("\"0\" ControlType", "\"4\" ControlType"))
                    + linkObject(5, QStringLiteral("ControlType=\"MultiPageTag\" BackgroundShow=\"visible\" "
                                                   "PageType=\"general\" UsePosCtrl=\"false\""),
                                 controlXml(5, QStringLiteral("PagelinkNumber"), QStringLiteral("PointPageNum=\"2\"")))
                    // No tag, or no object: nothing.
                    + linkObject(6, QStringLiteral("ControlType=\"Other\""),
                                 controlXml(6, QStringLiteral("PagelinkNumber"), QStringLiteral("PointPageNum=\"9\""))
                                     + controlXml(99, QStringLiteral("PagelinkVisible"), QStringLiteral("PointVisible=\"1\""))),
                QStringLiteral("Base"), QStringLiteral("#ffffff"), tags));
    project.addPage(2, QStringLiteral("Child"), pageXml(QString()));

    // Needs to be set before the parse. With validation on, the schema would reject the "Other"
    // link before the parser could show that it ignores it.
    QCoreApplication::instance()->setProperty("skip-validation", true); // a link of no kind, details without attributes
    QCOMPARE(project.parse(QStringLiteral("Host")), QString());
    // The order follows the links in the host's file, index 3 and then index 4.
    const QList<SinglePageLinkSubscription*> shows = subscriptionsOf<SinglePageLinkSubscription>(*harness.parser);
    QCOMPARE(shows.size(), 2);
    QCOMPARE(shows.at(0)->getGUIObject(), harness.object(3));
    QCOMPARE(shows.at(0)->getTagName(), QStringLiteral("panel.show"));
    // "ShowWhenOff" on a single tag link becomes the condition false: the page is shown while the
    // tag is 0.
    QCOMPARE(shows.at(0)->getCondition(), false);
    QCOMPARE(shows.at(1)->getGUIObject(), harness.object(4));
    QCOMPARE(shows.at(1)->getCondition(), true); // "AlwaysVisible" records no action type
    // The two visibility controls and the page number control of link 5. The control with the
    // unknown tag 9 and the one for the missing object 99 add nothing and cause no error.
    QCOMPARE(harness.parser->getSubscriptions().size(), 3);
    auto* number = qobject_cast<GUISubscription*>(harness.parser->getSubscriptions().at(2));
    QCOMPARE(number->getGUIObject(), harness.object(5));
    QCOMPARE(number->getTagName(), QStringLiteral("panel.page"));

    // What the subscriptions do with the tag's value.
    shows.at(0)->update(1);
    shows.at(0)->applyPendingValue();
    // The condition is false and the tag is 1, so the page is hidden; with 0 below it comes back.
    QVERIFY(!harness.object(3)->isVisible());
    shows.at(0)->update(0);
    shows.at(0)->applyPendingValue();
    QVERIFY(harness.object(3)->isVisible());
}

void tst_XPGPageLinks::positionControlsNeedUsePosCtrl()
{
    XPGTestHarness harness;
    LinkProject project(harness);
    const QString tags = QStringLiteral("<TagInfo index=\"1\" TagName=\"Pos.X\" DataType=\"Int\"/>"
                                        "<TagInfo index=\"2\" TagName=\"Pos.Y\" DataType=\"Int\"/>");
    // Both controls carry object index 0 as a placeholder, which the lambda below replaces with
    // the index of the link. X reads tag 1 and Y reads tag 2.
    const QString positions = controlXml(0, QStringLiteral("PagelinkPositionX"), QStringLiteral("PointPosX=\"1\""))
        + controlXml(0, QStringLiteral("PagelinkPositionY"), QStringLiteral("PointPosY=\"2\""));
    const auto link = [&](int index, const QString& usePosCtrl) {
        return linkObject(index,
                          QStringLiteral("ControlType=\"AlwaysVisible\" BackgroundShow=\"visible\" PageType=\"general\" "
                                         "PageNum=\"2\" UsePosCtrl=\"%1\"").arg(usePosCtrl),
                          QString(positions).replace("\"0\" ControlType", QStringLiteral("\"%1\" ControlType").arg(index)));
    };
    // The link without "UsePosCtrl" also lacks the details' tag attributes: they are not read.
    QString unmoved = link(4, QStringLiteral("false"));
    // With the attributes gone, reading these details would be an error, so the successful parse
    // below shows that they are skipped.
    unmoved.replace(QStringLiteral("PointPosX=\"1\""), QString()).replace(QStringLiteral("PointPosY=\"2\""), QString());
    project.addPage(1, QStringLiteral("Host"),
                    pageXml(link(3, QStringLiteral("true")) + unmoved, QStringLiteral("Base"), QStringLiteral("#ffffff"),
                            tags));
    project.addPage(2, QStringLiteral("Child"), pageXml(QString()));

    QCoreApplication::instance()->setProperty("skip-validation", true); // details without their attributes
    QCOMPARE(project.parse(QStringLiteral("Host")), QString());
    const QList<PageLinkPositionSubscription*> moves = subscriptionsOf<PageLinkPositionSubscription>(*harness.parser);
    // Both belong to link 3. Link 4 has the same two controls but gets no subscription, since its
    // UsePosCtrl is false.
    QCOMPARE(moves.size(), 2);
    QCOMPARE(moves.at(0)->getAxis(), PageLinkPositionSubscription::X);
    QCOMPARE(moves.at(1)->getAxis(), PageLinkPositionSubscription::Y);
    // Each axis gets a different value, so swapped axes would show in the final position. The link
    // starts at (10, 20) and has to end at (70, 90).
    for (PageLinkPositionSubscription* move : moves) {
        QCOMPARE(move->getGUIObject(), harness.object(3));
        move->update(move->getAxis() == PageLinkPositionSubscription::X ? 70 : 90);
        move->applyPendingValue();
    }
    QCOMPARE(QPoint(harness.object(3)->getX(), harness.object(3)->getY()), QPoint(70, 90));
}

void tst_XPGPageLinks::multiLinkSwitchedByItsTagRendered_data()
{
    // Both rows run the same checks: building a page late must not change what is seen on the
    // screen.
    QTest::addColumn<bool>("waiting");
    QTest::addRow("pages built during the parse") << false;
    QTest::addRow("pages built when first shown") << true;
}

void tst_XPGPageLinks::multiLinkSwitchedByItsTagRendered()
{
    QFETCH(bool, waiting);
    XPGTestHarness harness;
    Adopter adopter;
    if (waiting)
        adopter.install(*harness.parser);
    LinkProject project(harness);
    const QString tags = QStringLiteral("<TagInfo index=\"1\" TagName=\"Faceplate\" DataType=\"Int\"/>");
    // The link lies at (40, 30), away from the host's corner, which leaves some of the host
    // visible above and to the left of it.
    project.addPage(1, QStringLiteral("Host"),
                    pageXml(linkObject(5, QStringLiteral("ControlType=\"MultiPageTag\" BackgroundShow=\"visible\" "
                                                         "PageType=\"general\" UsePosCtrl=\"false\""),
                                       controlXml(5, QStringLiteral("PagelinkNumber"), QStringLiteral("PointPageNum=\"1\"")),
                                       40, 30),
                            QStringLiteral("Base"), QStringLiteral("#ffffff"), tags));
    project.addPage(2, QStringLiteral("Red"), pageXml(rectangle(1, QStringLiteral("#ff0000"))));
    project.addPage(3, QStringLiteral("Blue"), pageXml(rectangle(1, QStringLiteral("#0000ff"))));
    QCOMPARE(project.parse(QStringLiteral("Host")), QString());
    // value(0) gives a null pointer for an empty list, so a missing subscription fails the QVERIFY
    // below instead of stopping the program.
    auto* number = qobject_cast<GUISubscription*>(harness.parser->getSubscriptions().value(0));
    QVERIFY(number);

    // The centre of the link's 100 × 50 area, (90, 55) on the screen.
    const QPoint inside(40 + 50, 30 + 25);
    // Page 3 comes up twice, first when it may still have to be built and again after page 2 has
    // replaced it.
    for (int page : { 3, 2, 3 }) {
        number->update(page);
        number->applyPendingValue();
        const QImage screen = harness.grabPage(QSize(300, 200));
        QCOMPARE(screen.pixelColor(inside), page == 2 ? QColor(Qt::red) : QColor(Qt::blue));
        QCOMPARE(screen.pixelColor(20, 20), QColor(Qt::white)); // the host outside the link
    }
}

// With an adopter (the loader), the pages of a multi link are read during the parse but built
// when the container is shown with that page current; what they make goes to the adopter.
void tst_XPGPageLinks::waitingPagesAreBuiltWhenFirstShown()
{
    XPGTestHarness harness;
    Adopter adopter;
    adopter.install(*harness.parser);
    LinkProject project(harness);
    project.addPage(1, QStringLiteral("One"), pageXml(rectangle(1) + shownByTag(), QStringLiteral("Base"),
                                                      QStringLiteral("#ffffff"), tagInfo(QStringLiteral("One.Show"))));
    project.addPage(2, QStringLiteral("Host"), pageXml(multiLink(4, QStringLiteral("invisible"))));
    project.addPage(3, QStringLiteral("Three"), pageXml(rectangle(1)));
    // A trend is built during the parse, so that trend logging finds it; so is a preloaded page.
    project.addPage(5, QStringLiteral("Trended"), pageXml(trendObject()));
    // This page has no trend of its own and only links one. It has to be built during the parse
    // all the same, so the search for trends follows links.
    project.addPage(6, QStringLiteral("Leads"), pageXml(singleLink(3, 5)));
    project.addPage(7, QStringLiteral("Preloaded"), pageXml(rectangle(1)));
    harness.parser->setPreloadMap({ QStringLiteral("preloaded.xpg.xml") });

    QCOMPARE(project.parse(QStringLiteral("Host")), QString());
    auto* container = harness.object<MultiPage>(4);
    QVERIFY(container);
    QCOMPARE(container->getPageNumbers(), (QList<int>{ 1, 3, 5, 6, 7 }));
    // Pages 1 and 3 wait: neither leads to a trend, and neither is preloaded.
    QCOMPARE(container->getDeferredPageCount(), 2);
    for (int number : { 5, 6, 7 })
        QVERIFY2(container->getPage(number), "built during the parse");
    using Trends = QMultiHash<QString, GUIObject*>;
    // One from Trended as a page of the container, and one from the copy inside Leads.
    QCOMPARE(Trends(harness.parser->getTrendObjects()).values(QStringLiteral("trend")).size(), 2);
    QCOMPARE(harness.parser->getWaitingPageLinks(), QList<QPointer<MultiPage>>{ container });
    // Host, Trended, Leads with the copy of Trended it links, Preloaded.
    QCOMPARE(project.pagesMade(), 5);

    // Chosen while the host is hidden: still waiting.
    container->setTagValue(1);
    QVERIFY(!container->getPage(1));
    QCOMPARE(adopter.calls, 0);

    // Showing the host is what triggers the build, and only for the page chosen before; page 3
    // goes on waiting.
    harness.showPage();
    Page* one = container->getPage(1);
    QVERIFY(one);
    QVERIFY(one->isVisible());
    QCOMPARE(QPoint(one->getX(), one->getY()), QPoint(0, 0));
    QCOMPARE(one->getBackgroundColor(), QColor(Qt::transparent));
    QCOMPARE(one->getObjectParentItem(), container->getItem());
    // The five pages made during the parse and page 1.
    QCOMPARE(project.pagesMade(), 6);
    QCOMPARE(adopter.calls, 1);
    // The square on page 1 is switched by a tag. Its subscription was made after the parse, so it
    // goes to the adopter.
    QCOMPARE(adopter.subscriptions.size(), 1);
    QCOMPARE(adopter.subscriptions.first()->getTagName(), QStringLiteral("one.show"));
    QCOMPARE(container->getDeferredPageCount(), 1);

    // The host is visible now, so choosing a page builds it within this call.
    container->setTagValue(3);
    QVERIFY(container->getPage(3));
    QVERIFY(container->getPage(3)->isVisible());
    QVERIFY(!one->isVisible());
    // Page 3 makes no subscription, yet the adopter is called for it as well.
    QCOMPARE(adopter.calls, 2);
    // Page 1 is built already and is only shown again, so the number of pages stays at 7.
    container->setTagValue(1);
    QCOMPARE(project.pagesMade(), 7);
    QCOMPARE(container->getDeferredPageCount(), 0);
}

// Cycle A -> B -> A, and A -> Trended: B leads to a trend through A, whichever link of A the
// search follows first, so it is built during the parse and its trend handed over.
void tst_XPGPageLinks::pageReachingATrendThroughACycleIsBuilt()
{
    XPGTestHarness harness;
    Adopter adopter;
    adopter.install(*harness.parser);
    LinkProject project(harness);
    // The link back into the cycle stands before the one to the trend. Starting at CycleA, the
    // search meets CycleB first, whose only link returns to CycleA, still being searched. Taking
    // that for a final "no trend" would leave CycleB waiting.
    project.addPage(1, QStringLiteral("CycleA"), pageXml(singleLink(3, 3) + singleLink(4, 5)));
    project.addPage(2, QStringLiteral("Host"), pageXml(multiLink(4)));
    project.addPage(3, QStringLiteral("CycleB"), pageXml(singleLink(3, 1)));
    project.addPage(5, QStringLiteral("Trended"), pageXml(trendObject()));

    QCOMPARE(project.parse(QStringLiteral("Host")), QString());
    auto* container = harness.object<MultiPage>(4);
    QVERIFY(container);
    QCOMPARE(container->getPageNumbers(), (QList<int>{ 1, 3, 5 }));
    // None may wait: CycleB reaches the trend through CycleA, CycleA directly, and Trended holds
    // it.
    QCOMPARE(container->getDeferredPageCount(), 0);
    for (int number : { 1, 3, 5 })
        QVERIFY2(container->getPage(number), "built during the parse");
    using Trends = QMultiHash<QString, GUIObject*>;
    // Trended's own, and the copies inside CycleA, CycleB's CycleA and so on, to the last level.
    QVERIFY(Trends(harness.parser->getTrendObjects()).values(QStringLiteral("trend")).size() >= 3);
}

// A waiting page is read and validated during the parse, so a missing or invalid file fails the
// host as it does when built at once; a fault only building finds is a warning when shown.
void tst_XPGPageLinks::waitingPageFailures()
{
    XPGTestHarness harness;
    Adopter adopter;
    adopter.install(*harness.parser);
    LinkProject project(harness);
    project.addPage(1, QStringLiteral("Host"), pageXml(multiLink(4)));
    project.addPage(2, QStringLiteral("Child"), QStringLiteral("<ZolmetPageFile><Nonsense/></ZolmetPageFile>"));
    const QString childPath = project.dir.filePath(QStringLiteral("Child.XPG.xml"));
    // The adopter is installed, so this page would have waited, but the fault is reported by the
    // parse and not later when the page is shown.
    QCOMPARE(project.parse(QStringLiteral("Host")), childPath + QStringLiteral(" is not valid"));

    // A second harness, so that nothing left by the failed parse can affect the second half.
    XPGTestHarness later;
    Adopter laterAdopter;
    laterAdopter.install(*later.parser);
    LinkProject laterProject(later);
    laterProject.addPage(1, QStringLiteral("Host"), pageXml(multiLink(4)));
    // The rectangle comes before the faulty link, so the page has made one object by the time the
    // build stops.
    laterProject.addPage(2, QStringLiteral("Child"),
                         pageXml(rectangle(1)
                                 + QStringLiteral("<ObjectBase index=\"2\" ObjectX1=\"0\" ObjectY1=\"0\" ObjectX2=\"5\" "
                                                  "ObjectY2=\"5\" ObjectText=\"Bad\"><PageLinkDetails "
                                                  "ControlType=\"AlwaysVisible\"/></ObjectBase>")));
    QCoreApplication::instance()->setProperty("skip-validation", true); // details without their attributes
    // Reading the child finds nothing wrong, so the host loads without an error and the page is
    // left waiting.
    QCOMPARE(laterProject.parse(QStringLiteral("Host")), QString());
    auto* container = later.object<MultiPage>(4);
    QVERIFY(container);
    QCOMPARE(container->getDeferredPageCount(), 1);
    // Nobody is left to take an error text once the page is shown, so the fault comes out as a
    // warning that names the host, the linked page and the attribute.
    QTest::ignoreMessage(QtWarningMsg, "Host: the linked page Child could not be built: "
                                       "Child:PageLinkDetails:BackgroundShow is NULL");
    later.showPage();
    // What it made before the fault stays, as a page that fails during the load keeps its part.
    QVERIFY(container->getPage(2));
    QCOMPARE(later.guiManager.getGUIObjects(QStringLiteral("fill1")).size(), 1);
    // The adopter is called for a page that failed part way too.
    QCOMPARE(laterAdopter.calls, 1);
}

// Shown before its tag has chosen, a container starts on its lowest page number, built then,
// whatever order the page list hands its entries out in (a hash seeded per run): the panel's
// first screen and the load report's counts are the same on every run.
void tst_XPGPageLinks::hostShownBeforeItsTagBuildsTheLowestPage()
{
    // A single run could pass by luck, with page 1 handed out first. Repeating it with new seeds
    // makes it very unlikely that an order taken from the hash goes unnoticed.
    for (int run = 0; run < 16; ++run) {
        qSetGlobalQHashSeed(-1); // a new random seed for the page lists made next
        XPGTestHarness harness;
        Adopter adopter;
        adopter.install(*harness.parser);
        LinkProject project(harness);
        // The host has number 5, in the middle of the range, so the list below leaves that number
        // out and the container gets the other six.
        project.addPage(5, QStringLiteral("Host"), pageXml(multiLink(4)));
        for (int number : { 1, 2, 3, 4, 6, 7 })
            project.addPage(number, QStringLiteral("Page%1").arg(number), pageXml(rectangle(1)));
        QCOMPARE(project.parse(QStringLiteral("Host")), QString());
        auto* container = harness.object<MultiPage>(4);
        QVERIFY(container);

        harness.showPage();
        // No tag value has been set in this test, so number 1 is the container's own choice.
        QCOMPARE(container->getCurrentPageNumber(), 1);
        QVERIFY(container->getPage(1));
        // Six pages were waiting and one was built, so showing the host does not build the others.
        QCOMPARE(container->getDeferredPageCount(), 5);
    }
}

// The test class is declared in a .cpp file, so the moc output has to be included here, after the
// class definition it refers to.
QTEST_MAIN(tst_XPGPageLinks)
#include "tst_xpgpagelinks.moc"
