// The page parser frame: the page, groups, the dispatch by details element, the tag list, the
// page scripts and the page-prefixed messages, on real pages built offscreen.

#include "XPGTestHarness.h"

#include "gui/Group.h"
#include "gui/Popup.h"
#include "gui/Rectangle.h"

#include <QColor>
#include <QFile>
#include <QImage>
#include <QMetaType>
#include <QSignalSpy>
#include <QTemporaryDir>

using namespace orvan;

namespace {

// The flag is a property of the application object, so it outlasts the test that sets it. init()
// puts it back before each test, and the application must exist before this is called.
void setSkipValidation(bool skip)
{
    QCoreApplication::instance()->setProperty("skip-validation", skip);
}

// A page file with only its "FileInformation", for the rows that vary its attributes.
QString writePage(const QTemporaryDir& dir, const QString& name, const QString& pageType, int x1, int x2)
{
    // The part of the file name before ".XPG.xml" becomes the page's name, as "groups" does for
    // groups.XPG.xml, so the name passed in decides it.
    const QString path = dir.filePath(name + QStringLiteral(".XPG.xml"));
    QFile file(path);
    // A file that cannot be opened gives an empty path, which the caller has to check before
    // parsing.
    if (!file.open(QIODevice::WriteOnly))
        return QString();
    // Y1 is 40 and Y2 is 10 on purpose: the page is given bottom to top, so pageType() can expect
    // y 40 and height 30. The markers are filled lowest number first, so the page type goes in
    // last and is not searched again for markers.
    file.write(QStringLiteral("<ZolmetPageFile><FileInformation X1=\"%1\" Y1=\"40\" X2=\"%2\" Y2=\"10\" "
                              "PageType=\"%3\" PageColor=\"#abcdef\" OpenCommandIndex=\"-1\" "
                              "CloseCommandIndex=\"-1\" Level=\"0\"/></ZolmetPageFile>")
                   .arg(x1)
                   .arg(x2)
                   .arg(pageType)
                   .toUtf8());
    return path;
}

} // namespace

class tst_XPGParser : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this before each test function and before each row of a table-driven one.
    void init();
    void cleanupTestCase();

    void parseWithoutRootParentReadsNothing();
    void pageFromFileInformation();
    // A slot ending in "_data" is not a test itself. Qt Test calls it to fill the table, then runs
    // the slot of the same name once per row.
    void pageType_data();
    void pageType();
    void groupsInGroups();
    void groupsRendered();
    void dispatch_data();
    void dispatch();
    void unknownElementIsSkipped();
    void everyControlKindAndLampParse();
    void repeatedNamesAndIndexes();
    void tagTypes_data();
    void tagTypes();
    void pageScripts();
    void closeScriptRunsOnClosing();
    void pagePrefixedMessages_data();
    void pagePrefixedMessages();
    void invalidFiles_data();
    void invalidFiles();
    void malformedWithoutValidationMakesNoPage();
    void hostileFiles_data();
    void hostileFiles();
};

void tst_XPGParser::init()
{
    // A test that turned validation off, or failed halfway with it off, would otherwise pass that
    // setting on to the next one.
    setSkipValidation(false);
}

void tst_XPGParser::cleanupTestCase()
{
    // init() does not run again after the last test, so the flag is reset once more here.
    setSkipValidation(false);
}

void tst_XPGParser::parseWithoutRootParentReadsNothing()
{
    // The harness is used only for its factory. The parser under test is a second one that gets no
    // root parent, and without it parse() leaves the page, the name, the subscriptions and the
    // objects empty.
    XPGTestHarness harness;
    LegacyXPGParser parser;
    parser.setGUIFactory(harness.factory);
    parser.parse(xpgFixture(QStringLiteral("groups.XPG.xml")));
    QCOMPARE(parser.getPage(), nullptr);
    QVERIFY(parser.getPageName().isEmpty());
    QVERIFY(parser.getSubscriptions().isEmpty());
    QVERIFY(parser.getObjectsByIndex().isEmpty());
}

void tst_XPGParser::pageFromFileInformation()
{
    XPGTestHarness harness;
    // parseError() gives back the message of a failed parse and an empty string otherwise. Empty
    // does not prove that a page was made: an unvalidated, malformed file also gives an empty
    // string, so the page is checked separately.
    QCOMPARE(harness.parseError(QStringLiteral("groups.XPG.xml")), QString());
    Page* page = harness.page();
    QVERIFY(page);
    // A popup is a Page as well, so a page that is not null does not tell the two kinds apart; the
    // cast does.
    QVERIFY(!qobject_cast<Popup*>(page));
    QCOMPARE(harness.parser->getPageName(), QStringLiteral("groups"));
    QCOMPARE(page->getX(), 0);
    QCOMPARE(page->getY(), 0);
    QCOMPARE(page->getWidth(), 800);
    QCOMPARE(page->getHeight(), 480);
    QCOMPARE(page->getBackgroundColor(), QColor(QStringLiteral("#102030")));
    QCOMPARE(page->getSecurityLevel(), 3);
    // The page hangs below the harness root, while objects on the page hang below the page's own
    // item, which is why that item must exist too.
    QCOMPARE(page->getObjectParentItem(), harness.root);
    QVERIFY(page->getItem());
}

void tst_XPGParser::pageType_data()
{
    QTest::addColumn<QString>("pageType");
    QTest::addColumn<int>("x1");
    QTest::addColumn<int>("x2");
    QTest::addColumn<bool>("popup");

    QTest::addRow("Base is a base page") << "Base" << 10 << 110 << false;
    // The comparison with "Base" is case-sensitive, and a type that does not match it exactly
    // makes a popup instead of an error.
    QTest::addRow("base in lower case is a popup") << "base" << 10 << 110 << true;
    QTest::addRow("Popup is a popup") << "Popup" << 10 << 110 << true;
    // With X1 110 and X2 10 the width is the distance, 100, and x stays at 110; it does not move
    // to the smaller corner.
    QTest::addRow("right to left keeps X1 and a positive width") << "Base" << 110 << 10 << false;
}

void tst_XPGParser::pageType()
{
    QFETCH(QString, pageType);
    QFETCH(int, x1);
    QFETCH(int, x2);
    QFETCH(bool, popup);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = writePage(dir, QStringLiteral("Generated"), pageType, x1, x2);
    QVERIFY(!path.isEmpty());

    XPGTestHarness harness;
    QCOMPARE(harness.parseErrorAt(path), QString());
    Page* page = harness.page();
    QVERIFY(page);
    QCOMPARE(qobject_cast<Popup*>(page) != nullptr, popup);
    QCOMPARE(page->getX(), x1);
    // The vertical values are fixed by writePage(): y is Y1, 40, and the height is the distance
    // from 40 to 10, so 30.
    QCOMPARE(page->getY(), 40);
    QCOMPARE(page->getWidth(), 100);
    QCOMPARE(page->getHeight(), 30);
}

void tst_XPGParser::groupsInGroups()
{
    XPGTestHarness harness;
    QCOMPARE(harness.parseError(QStringLiteral("groups.XPG.xml")), QString());

    // The numbers are the objects' index attributes. The typed lookup is checked for null below,
    // before anything is dereferenced.
    Group* outer = harness.object<Group>(1);
    Group* inner = harness.object<Group>(2);
    auto* deep = harness.object<orvan::Rectangle>(3);
    GUIObject* sibling = harness.object(4);
    auto* backwards = harness.object<orvan::Rectangle>(5);
    QVERIFY(outer && inner && deep && sibling && backwards);

    // Each member is placed relative to its own group, from page coordinates.
    QCOMPARE(QRect(outer->getX(), outer->getY(), outer->getWidth(), outer->getHeight()), QRect(100, 50, 400, 350));
    // The inner group starts at page (150, 80); less the outer corner (100, 50) that leaves (50,
    // 30).
    QCOMPARE(QRect(inner->getX(), inner->getY(), inner->getWidth(), inner->getHeight()), QRect(50, 30, 300, 300));
    // Only the nearest group's corner is subtracted: page (170, 110) less the inner corner (150,
    // 80) is (20, 30). Subtracting the outer corner as well would place the rectangle wrongly.
    QCOMPARE(QRect(deep->getX(), deep->getY(), deep->getWidth(), deep->getHeight()), QRect(20, 30, 100, 50));
    QCOMPARE(QRect(sibling->getX(), sibling->getY(), sibling->getWidth(), sibling->getHeight()), QRect(20, 10, 20, 10));

    // Relative positions add up on screen only if the parent items follow the same nesting, so
    // each member must hang below the item of its own group and the outer group below the page's
    // item.
    QCOMPARE(outer->getObjectParentItem(), harness.page()->getItem());
    QCOMPARE(inner->getObjectParentItem(), outer->getItem());
    QCOMPARE(deep->getObjectParentItem(), inner->getItem());
    QCOMPARE(sibling->getObjectParentItem(), outer->getItem());

    // A group has to be invisible in itself, or it would cover the page behind its members;
    // groupsRendered() depends on this.
    QCOMPARE(outer->getBackgroundColor(), QColor(Qt::transparent));
    QCOMPARE(outer->getBorderColor(), QColor(Qt::transparent));

    // Given right to left: the position is "ObjectX1", "ObjectY1", the size positive.
    QCOMPARE(QRect(backwards->getX(), backwards->getY(), backwards->getWidth(), backwards->getHeight()),
             QRect(700, 300, 100, 50));

    // Groups and members are all registered by their lower-cased names.
    QCOMPARE(harness.guiManager.getGUIObject(QStringLiteral("outer")), outer);
    QCOMPARE(harness.guiManager.getGUIObject(QStringLiteral("inner")), inner);
    QCOMPARE(harness.guiManager.getGUIObject(QStringLiteral("deep")), deep);
    // Five is the number of objects with indexes 1 to 5, members of groups included. The page
    // itself is not counted.
    QCOMPARE(harness.guiManager.count(), 5);
}

void tst_XPGParser::groupsRendered()
{
    XPGTestHarness harness;
    QCOMPARE(harness.parseError(QStringLiteral("groups.XPG.xml")), QString());
    // The grab has the page's own size, so pixel positions below are page coordinates.
    const QImage screen = harness.grabPage(QSize(800, 480));
    QVERIFY(!screen.isNull());

    // The innermost rectangle lies at page (170, 110) to (270, 160), through two groups
    // that are themselves transparent.
    QCOMPARE(screen.pixelColor(220, 135), QColor("#0000ff"));
    // This point is inside both groups but outside the innermost rectangle, so seeing the page
    // colour shows that neither group paints anything.
    QCOMPARE(screen.pixelColor(300, 200), QColor("#102030"));
    // The rectangle given right to left is drawn from its "ObjectX1", "ObjectY1".
    QCOMPARE(screen.pixelColor(750, 325), QColor("#ffff00"));
    // Had the size been laid out to the left and upwards from (700, 300), this point would be the
    // middle of the rectangle. It must still show the page.
    QCOMPARE(screen.pixelColor(650, 275), QColor("#102030"));
}

void tst_XPGParser::dispatch_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("className");

    // The name column is in lower case because objects are registered under lower-cased names.
    QTest::addRow("group") << 1 << "group" << "orvan::Group";
    QTest::addRow("group member") << 101 << "member" << "orvan::Rectangle";
    QTest::addRow("animation") << 2 << "animation" << "orvan::Animation";
    QTest::addRow("arc") << 3 << "arc" << "orvan::Arc";
    QTest::addRow("closed arc") << 4 << "closedarc" << "orvan::ClosedArc";
    QTest::addRow("round arc") << 5 << "roundarc" << "orvan::RoundArc";
    QTest::addRow("rectangle") << 6 << "rect" << "orvan::Rectangle";
    QTest::addRow("rounded rectangle") << 7 << "roundrect" << "orvan::RoundedRectangle";
    QTest::addRow("ellipse") << 8 << "circle" << "orvan::Ellipse";
    QTest::addRow("line") << 9 << "line" << "orvan::Line";
    QTest::addRow("polyline") << 10 << "polyline" << "orvan::PolyLine";
    // Polygon and polyline share one class, as do text, string value and multi-string, so the
    // class name alone does not tell which details element was read.
    QTest::addRow("polygon") << 11 << "polygon" << "orvan::PolyLine";
    QTest::addRow("bitmap") << 12 << "bitmap" << "orvan::Image";
    QTest::addRow("text") << 13 << "text" << "orvan::Text";
    QTest::addRow("date") << 14 << "date" << "orvan::DateTime";
    QTest::addRow("tag value") << 15 << "tagvalue" << "orvan::DynamicTag";
    QTest::addRow("string value") << 16 << "stringvalue" << "orvan::Text";
    QTest::addRow("multi-string") << 17 << "multistring" << "orvan::Text";
    // Kinds that are not built yet make no object, as an unknown kind.
    QTest::addRow("input") << 18 << "input" << "orvan::TextInput";
    // An empty class name stands for "no object": dispatch() then expects both lookups to find
    // nothing.
    QTest::addRow("page link not built") << 19 << "link" << "";
    QTest::addRow("trend") << 20 << "trend" << "orvan::TrendContainer";
    QTest::addRow("data log") << 21 << "datalog" << "orvan::DataLoggerTable";
    QTest::addRow("alarm summary") << 22 << "alarms" << "orvan::AlarmSummary";
    QTest::addRow("no details element") << 23 << "bare" << "";
}

void tst_XPGParser::dispatch()
{
    QFETCH(int, index);
    QFETCH(QString, name);
    QFETCH(QString, className);

    XPGTestHarness harness;
    // The page names no data logger model and no alarm group that exist.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("data-log table Datalog shows data logger model 0")));
    // Each row parses the whole page, so both warnings appear in each row. They have to be
    // announced before the parse, and Qt Test fails the test if an announced message never comes.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("alarm summary Alarms shows alarm group 0")));
    QCOMPARE(harness.parseError(QStringLiteral("kinds.XPG.xml")), QString());

    GUIObject* object = harness.parser->findGUIObjectByIndex(index);
    GUIObject* registered = harness.guiManager.getGUIObject(name);
    // A skipped object must be missing from both registers, by index and by name; being left in
    // one would leave the two out of step.
    if (className.isEmpty()) {
        QCOMPARE(object, nullptr);
        QCOMPARE(registered, nullptr);
        return;
    }
    QVERIFY(object);
    // The exact class is compared by name, because a cast would also accept a subclass, such as a
    // ClosedArc where an Arc is expected.
    QCOMPARE(QString::fromLatin1(object->metaObject()->className()), className);
    QCOMPARE(registered, object);
}

void tst_XPGParser::unknownElementIsSkipped()
{
    // With validation on, this same file is refused as a whole, as invalidFiles() checks. Only
    // without it does the parser get as far as the unknown element.
    setSkipValidation(true);
    XPGTestHarness harness;
    QCOMPARE(harness.parseError(QStringLiteral("invalid-unknown-element.XPG.xml")), QString());
    QCOMPARE(harness.object(1), nullptr);
    QCOMPARE(harness.guiManager.getGUIObject(QStringLiteral("gauge")), nullptr);
    // Object 2 is still built, so an unknown element costs only its own object and parsing goes on
    // after it.
    QVERIFY(harness.object<orvan::Rectangle>(2));
}

// Each control's header is read whatever its kind; the kinds and the lamps themselves are not
// built yet, and a page that has them still gets all its objects.
void tst_XPGParser::everyControlKindAndLampParse()
{
    XPGTestHarness harness;
    QCOMPARE(harness.parseError(QStringLiteral("controls.XPG.xml")), QString());
    QVERIFY(harness.object<orvan::Rectangle>(1));
    QVERIFY(harness.object(2));
    QVERIFY(harness.object(3));
    // The tag list has to be read for this page too, not just its objects.
    QCOMPARE(harness.parser->findTagNameByIndex(3), QStringLiteral("recipe.name"));
}

void tst_XPGParser::repeatedNamesAndIndexes()
{
    XPGTestHarness harness;
    QCOMPARE(harness.parseError(QStringLiteral("duplicates.XPG.xml")), QString());
    // Objects of the same name are all kept, unlike objects of the same index, where just one
    // survives. Code that looks up by name must therefore expect more than one.
    QCOMPARE(harness.guiManager.getGUIObjects(QStringLiteral("valve")).size(), 2);
    // The later object under index 2 replaces the earlier one.
    GUIObject* second = harness.object(2);
    QVERIFY(second);
    QCOMPARE(second->getX(), 100);
    // The object found by index and the one found by name are the same instance, so the
    // replacement reached the index lookup without leaving the name behind on the earlier object.
    QCOMPARE(harness.guiManager.getGUIObject(QStringLiteral("other")), second);
}

void tst_XPGParser::tagTypes_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("tagName");
    QTest::addColumn<int>("typeId");

    QTest::addRow("Bit, name lower-cased") << 1 << "pump.running" << int(QMetaType::Bool);
    // A BCD tag gets the same type as the integer of equal width and sign. Here both 8-bit signed
    // rows expect SChar, not the plain Char type, whose signedness depends on the platform.
    QTest::addRow("Signed integer 8") << 2 << "s8" << int(QMetaType::SChar);
    QTest::addRow("Signed BCD 8") << 3 << "sb8" << int(QMetaType::SChar);
    QTest::addRow("Signed integer 16") << 4 << "s16" << int(QMetaType::Short);
    QTest::addRow("Signed BCD 16") << 5 << "sb16" << int(QMetaType::Short);
    QTest::addRow("Signed integer 32") << 6 << "s32" << int(QMetaType::Int);
    QTest::addRow("Signed BCD 32") << 7 << "sb32" << int(QMetaType::Int);
    QTest::addRow("Unsigned integer 8") << 8 << "u8" << int(QMetaType::UChar);
    QTest::addRow("Unsigned BCD 8") << 9 << "ub8" << int(QMetaType::UChar);
    QTest::addRow("Unsigned integer 16") << 10 << "u16" << int(QMetaType::UShort);
    QTest::addRow("Unsigned BCD 16") << 11 << "ub16" << int(QMetaType::UShort);
    QTest::addRow("Unsigned integer 32") << 12 << "u32" << int(QMetaType::UInt);
    QTest::addRow("Unsigned BCD 32") << 13 << "ub32" << int(QMetaType::UInt);
    QTest::addRow("Float") << 14 << "f" << int(QMetaType::Float);
    QTest::addRow("String") << 15 << "recipe.name" << int(QMetaType::QString);
    // An unknown type does not drop the tag: its name is still found, only the type is
    // UnknownType.
    QTest::addRow("Bool is the database's name, unknown here") << 16 << "b" << int(QMetaType::UnknownType);
    QTest::addRow("names match exactly") << 17 << "lower" << int(QMetaType::UnknownType);
    QTest::addRow("a repeated index keeps the later tag") << 18 << "second" << int(QMetaType::QString);
    // Index 30 must look just like an index that was never listed, with an empty name and an
    // unknown type.
    QTest::addRow("rear tags are not read") << 30 << "" << int(QMetaType::UnknownType);
    QTest::addRow("an index not listed") << 99 << "" << int(QMetaType::UnknownType);
}

void tst_XPGParser::tagTypes()
{
    QFETCH(int, index);
    QFETCH(QString, tagName);
    QFETCH(int, typeId);

    XPGTestHarness harness;
    QCOMPARE(harness.parseError(QStringLiteral("tags.XPG.xml")), QString());
    // A missing index is no error. Callers see an empty name here and UnknownType below, and have
    // to test for them.
    QCOMPARE(harness.parser->findTagNameByIndex(index), tagName);
    QCOMPARE(harness.parser->findTagDataTypeByIndex(index), typeId);
}

void tst_XPGParser::pageScripts()
{
    // Declared before the harness and so destroyed after it, because the map given to the parser
    // holds this script's address.
    Script open(QStringLiteral("open"), QStringLiteral("page.openPage('next');"), Script::Command);
    open.insertUsedTag({ QStringLiteral("plant.level"), QStringLiteral("plant.flow") });

    XPGTestHarness harness;
    // Commands must be inserted before the parse, since the page takes its script text while it is
    // being built. Key 5 is the command this page opens with.
    harness.parser->insertCommandScripts({ { 5, &open } });
    QCOMPARE(harness.parseError(QStringLiteral("scripts.XPG.xml")), QString());

    Page* page = harness.page();
    QVERIFY(page);
    QCOMPARE(page->getOpenScript(), open.getScript());
    // The page's closing command, 9 in closeScriptRunsOnClosing(), was not inserted here. A
    // command that is not found leaves the script empty and does not fail the parse.
    QVERIFY(page->getCloseScript().isEmpty());

    // One plain subscription per tag the open script reads; none for the missing close script.
    const QList<Subscription*>& subscriptions = harness.parser->getSubscriptions();
    QCOMPARE(subscriptions.size(), 2);
    QCOMPARE(subscriptions.at(0)->getTagName(), QStringLiteral("plant.level"));
    QCOMPARE(subscriptions.at(1)->getTagName(), QStringLiteral("plant.flow"));
    // The parser only creates the subscription; at this point no manager has taken it on yet.
    QCOMPARE(subscriptions.at(0)->getManager(), nullptr);

    // The open script runs when the page has opened, and only then.
    QSignalSpy openRequests(&harness.scriptManager, &ScriptManager::openPageRequested);
    // These two signals come first so that a script tied to the wrong one would show up before
    // opened() is sent.
    emit page->opening();
    emit page->closing();
    QCOMPARE(openRequests.count(), 0);
    emit page->opened();
    // The wait keeps the event loop running until the request arrives, so the test does not assume
    // that the script has finished when emit returns.
    QTRY_COMPARE(openRequests.count(), 1);
    QCOMPARE(openRequests.at(0).at(0).toString(), QStringLiteral("next"));
}

void tst_XPGParser::closeScriptRunsOnClosing()
{
    // As in pageScripts(), the script must outlive the harness, so it is declared first.
    Script close(QStringLiteral("close"), QStringLiteral("page.closePage('main');"), Script::Command);
    XPGTestHarness harness;
    harness.parser->insertCommandScripts({ { 9, &close } });
    QCOMPARE(harness.parseError(QStringLiteral("scripts.XPG.xml")), QString());
    Page* page = harness.page();
    QVERIFY(page);
    QCOMPARE(page->getCloseScript(), close.getScript());

    QSignalSpy closeRequests(&harness.scriptManager, &ScriptManager::closePageRequested);
    emit page->opening();
    emit page->opened();
    // Without this wait a count of 0 would prove little, because a script started by opening() or
    // opened() might simply not have finished yet.
    QVERIFY(harness.scriptManager.waitForIdle());
    QCOMPARE(closeRequests.count(), 0);
    emit page->closing();
    QTRY_COMPARE(closeRequests.count(), 1);
    QCOMPARE(closeRequests.at(0).at(0).toString(), QStringLiteral("main"));
}

void tst_XPGParser::pagePrefixedMessages_data()
{
    QTest::addColumn<QString>("fixture");
    QTest::addColumn<bool>("skipValidation");
    QTest::addColumn<QString>("message");

    // A message is built from the page name, the element and the attribute, joined by colons. The
    // page name keeps the case of the file name, so Main.XPG.xml gives "Main".
    QTest::addRow("tag without DataType") << "Main.XPG.xml" << false << "Main:TagInfo:DataType is NULL";
    QTest::addRow("page without Level") << "no-level.XPG.xml" << false << "no-level:FileInformation:Level is NULL";
    QTest::addRow("comment in the tag list")
        << "comment-in-taglist.XPG.xml" << false
        << "comment-in-taglist: an XML comment at line 7 where an element is expected";
    QTest::addRow("control header without ControlLevel")
        << "control-without-level.XPG.xml" << false << "control-without-level:ControlBase:ControlLevel is NULL";
    QTest::addRow("object without index, unvalidated")
        << "invalid-missing-index.XPG.xml" << true << "invalid-missing-index:ObjectBase:index is NULL";
}

void tst_XPGParser::pagePrefixedMessages()
{
    QFETCH(QString, fixture);
    QFETCH(bool, skipValidation);
    QFETCH(QString, message);

    // This overrides what init() set; init() runs again before the next row, so rows do not affect
    // each other.
    setSkipValidation(skipValidation);
    XPGTestHarness harness;
    QCOMPARE(harness.parseError(fixture), message);
}

void tst_XPGParser::invalidFiles_data()
{
    QTest::addColumn<QString>("fixture");

    QTest::addRow("truncated") << "invalid-truncated.XPG.xml";
    QTest::addRow("colour not #RRGGBB") << "invalid-bad-color.XPG.xml";
    QTest::addRow("unknown details element") << "invalid-unknown-element.XPG.xml";
    QTest::addRow("object without index") << "invalid-missing-index.XPG.xml";
    QTest::addRow("switch lamp without its state list") << "invalid-lamp-without-status.XPG.xml";
}

void tst_XPGParser::invalidFiles()
{
    QFETCH(QString, fixture);

    XPGTestHarness harness;
    // A file refused by validation is reported with its full path, not with the page prefix used
    // for errors found while reading elements.
    QCOMPARE(harness.parseError(fixture), xpgFixture(fixture) + QStringLiteral(" is not valid"));
    QCOMPARE(harness.page(), nullptr);
}

void tst_XPGParser::malformedWithoutValidationMakesNoPage()
{
    setSkipValidation(true);
    XPGTestHarness harness;
    // Without validation the broken file gives no error text, so the missing page is the only sign
    // of failure a caller can test.
    QCOMPARE(harness.parseError(QStringLiteral("invalid-truncated.XPG.xml")), QString());
    QCOMPARE(harness.page(), nullptr);
    QVERIFY(harness.parser->getObjectsByIndex().isEmpty());
}

void tst_XPGParser::hostileFiles_data()
{
    QTest::addColumn<QString>("fixture");
    QTest::addColumn<bool>("skipValidation");

    QTest::addRow("entity expansion") << "hostile-entity-expansion.XPG.xml" << false;
    QTest::addRow("entity expansion, unvalidated") << "hostile-entity-expansion.XPG.xml" << true;
    QTest::addRow("groups nested 400 deep") << "hostile-deep-groups.XPG.xml" << false;
    QTest::addRow("groups nested 400 deep, unvalidated") << "hostile-deep-groups.XPG.xml" << true;
}

// Refused before anything is built: no entity is expanded, no group recursion starts.
void tst_XPGParser::hostileFiles()
{
    QFETCH(QString, fixture);
    QFETCH(bool, skipValidation);

    setSkipValidation(skipValidation);
    const QString path = xpgFixture(fixture);
    // The text is matched exactly, so it is built from the same full path that is parsed. The
    // warning is expected in both modes, which shows that the refusal does not depend on
    // validation.
    QTest::ignoreMessage(QtWarningMsg, qPrintable(path + QStringLiteral(" declares a DTD or nests too deep")));
    XPGTestHarness harness;
    // Only the returned message differs: with validation the file is reported as not valid,
    // without it the result is empty and the warning is all there is.
    QCOMPARE(harness.parseError(fixture), skipValidation ? QString() : path + QStringLiteral(" is not valid"));
    QCOMPARE(harness.page(), nullptr);
    QVERIFY(harness.parser->getObjectsByIndex().isEmpty());
}

// The macro creates the application object before the tests run, which setSkipValidation() relies
// on.
QTEST_MAIN(tst_XPGParser)
#include "tst_xpgparser.moc"
