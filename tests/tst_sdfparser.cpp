// The system data parser: which action and subscriptions each flag combination makes, on
// which tags, how they are linked and wired, and the scripts they send at run time.

#include "LegacySDFParser.h"
#include "gui/Page.h"
#include "gui/PageManager.h"
#include "gui/Popup.h"
#include "scripts/ScriptManager.h"
#include "systemdata/CurrentPageAction.h"
#include "systemdata/CurrentPageSubscription.h"
#include "systemdata/PopupControlSubscription.h"
#include "systemdata/PopupControlXSubscription.h"
#include "systemdata/PopupControlYSubscription.h"
#include "systemdata/PopupIndexSubscription.h"
#include "tags/AnalogTag.h"
#include "tags/TagDataType.h"
#include "tags/TagManager.h"

#include "ParserTestSupport.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace orvan;

namespace {

QString fixture(const QString& name)
{
    return fixturePath(QStringLiteral("sdf"), name);
}

// Builds the lower-case tag name, so tag(3) is systemdata.systemdatatag_3. In these tests 0 takes
// the current page number, 1 selects the base page, 2 shows or hides the popup, 3 picks it, and 4
// and 5 are its x and y.
QString tag(int number)
{
    return QStringLiteral("systemdata.systemdatatag_%1").arg(number);
}

// Class name of each subscription, without the namespace.
QStringList classNames(const QList<Subscription*>& subscriptions)
{
    // The meta object gives the run-time class behind the base pointer. The text after the last
    // "::" is kept, so orvan::PopupIndexSubscription becomes PopupIndexSubscription.
    QStringList names;
    for (const Subscription* subscription : subscriptions)
        names.append(QString::fromLatin1(subscription->metaObject()->className()).section(QLatin1String("::"), -1));
    return names;
}

// Keeps the list's order, so entry n here belongs to entry n of classNames().
QStringList tagNames(const QList<Subscription*>& subscriptions)
{
    QStringList names;
    for (const Subscription* subscription : subscriptions)
        names.append(subscription->getTagName());
    return names;
}

} // namespace

// Covers the parser in two ways. Some tests parse a file and inspect the objects it leaves in the
// page and script managers; others feed values to the subscriptions, directly or through tags, and
// check the scripts or page changes that follow. The skip-validation property lives on the
// application object and is shared by every test, so init() clears it.
class tst_SDFParser : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void flagCombinations_data();
    void flagCombinations();
    void directPopupTakesTheFileValues();
    void errors_data();
    void errors();
    void pageChangeWritesCurrentPageNumber();
    void basePageSubscriptionScripts();
    void popupControlScripts();
    void tagsSteerPagesAndPopups();

private:
    // Holds the files flagCombinations() generates and removes them when the test object is
    // destroyed.
    QTemporaryDir dir;
};

// Runs before each test and data row. Setting an invalid QVariant removes the dynamic property, so
// a row that skipped validation does not affect the next one.
void tst_SDFParser::init()
{
    QCoreApplication::instance()->setProperty("skip-validation", QVariant());
}

// Each row gives the eight flags and what they must produce: whether there is an action, the
// subscription classes with their tags in order, whether the popup parts are linked to the control
// subscription, and whether the base page subscription resets its tag.
void tst_SDFParser::flagCombinations_data()
{
    QTest::addColumn<QString>("attributes");
    QTest::addColumn<bool>("action");
    QTest::addColumn<QStringList>("classes");
    QTest::addColumn<QStringList>("tags");
    QTest::addColumn<bool>("linked");
    QTest::addColumn<bool>("reset");
    QTest::addColumn<bool>("skipValidation");

    // SysDataUse Global CurrentPage BasePageNum BasePageNumRst PopupPageControl PopupPageNum PopupPagePoint
    auto file = [](const char* use, const char* global, const char* current, const char* base,
                   const char* reset, const char* control, const char* number, const char* point) {
        return QStringLiteral("SysDataUse=\"%1\" Global=\"%2\" CurrentPage=\"%3\" BasePageNum=\"%4\" "
                              "BasePageNumRst=\"%5\" PopupPageControl=\"%6\" PopupPageNum=\"%7\" "
                              "PopupPagePoint=\"%8\"")
            .arg(use, global, current, base, reset, control, number, point);
    };
    const QStringList none;
    // The comparison depends on order: this is the sequence in which the parser returns them,
    // matching tags 1 to 5.
    const QStringList allClasses = { "CurrentPageSubscription", "PopupControlSubscription",
                                     "PopupIndexSubscription", "PopupControlXSubscription",
                                     "PopupControlYSubscription" };

    // SysDataUse is the master switch: at 0, the other flags have no effect although they are all
    // set.
    QTest::addRow("system data off: nothing") << file("0", "indirect", "1", "1", "1", "1", "1", "1")
                                              << false << none << none << false << false << false;
    QTest::addRow("SysDataUse true is no number: nothing") << file("true", "indirect", "1", "1", "1", "1", "1", "1")
                                                           << false << none << none << false << false << false;
    // The action depends on CurrentPage and is made even with Global at none.
    QTest::addRow("current page only, Global none") << file("1", "none", "1", "0", "0", "0", "0", "0")
                                                    << true << none << none << false << false << false;
    QTest::addRow("indirect, everything on") << file("1", "indirect", "1", "1", "1", "1", "1", "1")
                                             << true << allClasses
                                             << QStringList{ tag(1), tag(2), tag(3), tag(4), tag(5) }
                                             << true << true << false;
    // The number and point flags work without popup control, but there is no control subscription
    // to link to, so the three links are null.
    QTest::addRow("indirect without popup control: links stay null")
        << file("1", "indirect", "0", "0", "0", "0", "1", "1") << false
        << QStringList{ "PopupIndexSubscription", "PopupControlXSubscription", "PopupControlYSubscription" }
        << QStringList{ tag(3), tag(4), tag(5) } << false << false << false;
    // PopupPageNum and PopupPagePoint are independent: the number alone adds the index
    // subscription and no position ones.
    QTest::addRow("indirect, number only") << file("1", "indirect", "0", "0", "0", "1", "1", "0")
                                           << false << QStringList{ "PopupControlSubscription", "PopupIndexSubscription" }
                                           << QStringList{ tag(2), tag(3) } << true << false << false;
    // The base page subscription does not depend on Global, so it is still made. The popup flags
    // are all set and yet give nothing.
    QTest::addRow("Global none stops before the popups") << file("1", "none", "0", "1", "0", "1", "1", "1")
                                                         << false << QStringList{ "CurrentPageSubscription" }
                                                         << QStringList{ tag(1) } << false << false << false;
    // In direct mode the popup's number and position come from the file, so no tags are needed for
    // them, and tags 3 to 5 stay unused.
    QTest::addRow("direct makes no index or position subscriptions")
        << file("1", "direct", "0", "1", "1", "1", "1", "1") << false
        << QStringList{ "CurrentPageSubscription", "PopupControlSubscription" }
        << QStringList{ tag(1), tag(2) } << false << true << false;
    QTest::addRow("direct without popup control") << file("1", "direct", "1", "0", "0", "0", "1", "1")
                                                  << true << none << none << false << false << false;
    // Validation is on here, so the schema accepts these words, but the parser does not count them
    // as set.
    QTest::addRow("flags true and false are not set") << file("1", "indirect", "true", "true", "false", "true", "true", "true")
                                                      << false << none << none << false << false << false;
    // Schema-invalid values reach the parser only with validation skipped.
    QTest::addRow("a flag of 2 is set") << file("2", "indirect", "0", "2", "0", "2", "0", "0")
                                        << false << QStringList{ "CurrentPageSubscription", "PopupControlSubscription" }
                                        << QStringList{ tag(1), tag(2) } << false << false << true;
    // An unknown Global does not stop at the base page as none does: the control subscription is
    // still made, but neither the indirect nor the direct step follows.
    QTest::addRow("unknown Global: no index, position or direct step")
        << file("1", "sometimes", "1", "1", "0", "1", "1", "1") << true
        << QStringList{ "CurrentPageSubscription", "PopupControlSubscription" }
        << QStringList{ tag(1), tag(2) } << false << false << true;
}

// Writes a file with the row's flags, parses it and checks the resulting objects, their order,
// their owners and their links.
void tst_SDFParser::flagCombinations()
{
    QFETCH(QString, attributes);
    QFETCH(bool, action);
    QFETCH(QStringList, classes);
    QFETCH(QStringList, tags);
    QFETCH(bool, linked);
    QFETCH(bool, reset);
    QFETCH(bool, skipValidation);

    // Must be set before parse(), where the choice to validate takes effect.
    QCoreApplication::instance()->setProperty("skip-validation", skipValidation);
    // Static, so it keeps counting across data rows and gives each row its own file name.
    static int counter = 0;
    const QString path = dir.filePath(QStringLiteral("case%1.SDF.xml").arg(++counter));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // The popup number and position are present in every row because direct mode with popup
    // control reads them. Indirect rows ignore them.
    file.write(QStringLiteral("<ZolmetSystemDataFile %1 PopPageNum=\"4\" PopPageXPoint=\"5\" PopPageYPoint=\"6\">"
                              "<SystemTagLists><SystemTag TagName=\"SystemData.SystemDataTag_7\" index=\"0\"/>"
                              "</SystemTagLists></ZolmetSystemDataFile>").arg(attributes).toUtf8());
    // Closing flushes the buffered text, so the parser reads a complete file.
    file.close();

    PageManager pageManager;
    ScriptManager scriptManager;
    LegacySDFParser parser;
    parser.setPageManager(&pageManager);
    parser.setScriptManager(&scriptManager);
    parser.parse(path);

    // The parser has no getter for the action here: it is found as a child of the page manager.
    const QList<CurrentPageAction*> actions = pageManager.findChildren<CurrentPageAction*>();
    QCOMPARE(actions.size(), action ? 1 : 0);
    if (action)
        QCOMPARE(actions.at(0)->getTagName(), tag(0));

    const QList<Subscription*> subscriptions = parser.getSubscriptions();
    QCOMPARE(classNames(subscriptions), classes);
    QCOMPARE(tagNames(subscriptions), tags);
    // Without a control subscription in the row, indexOf() gives -1, value(-1) gives a null
    // pointer and the cast keeps it null, so the link check below needs no special case.
    auto* control = qobject_cast<PopupControlSubscription*>(
        subscriptions.value(classes.indexOf(QStringLiteral("PopupControlSubscription"))));
    for (Subscription* subscription : subscriptions) {
        // The script manager is the parent and so deletes the subscriptions. The parser hands out
        // plain pointers, valid while that manager lives.
        QCOMPARE(subscription->parent(), &scriptManager);
        // Parsing does not place the subscriptions under a subscription manager.
        QCOMPARE(subscription->getManager(), nullptr);
        // Just the base page subscription has a page type and a reset flag; the cast skips the
        // others.
        if (auto* base = qobject_cast<CurrentPageSubscription*>(subscription)) {
            QCOMPARE(base->getPageType(), Page::Base);
            QCOMPARE(base->getReset(), reset);
        }
        // Index, x and y subscriptions share this base class. Each must point to this row's
        // control subscription, or to nothing if the row is not linked.
        if (auto* link = qobject_cast<PopupLinkedSubscription*>(subscription))
            QCOMPARE(link->getControlSubscription(), linked ? control : nullptr);
    }
}

// In direct mode the control subscription gets index 7 and position 120, 45 from the file during
// parsing, before a tag has delivered anything.
void tst_SDFParser::directPopupTakesTheFileValues()
{
    PageManager pageManager;
    ScriptManager scriptManager;
    LegacySDFParser parser;
    parser.setPageManager(&pageManager);
    parser.setScriptManager(&scriptManager);
    parser.parse(fixture(QStringLiteral("direct.SDF.xml")));

    const QList<Subscription*> subscriptions = parser.getSubscriptions();
    QCOMPARE(subscriptions.size(), 1);
    auto* control = qobject_cast<PopupControlSubscription*>(subscriptions.at(0));
    QVERIFY(control);
    QCOMPARE(control->getTagName(), tag(2));
    QCOMPARE(control->getIndex(), 7);
    QCOMPARE(control->getX(), 120);
    QCOMPARE(control->getY(), 45);

    // Indirect: the file's numbers are not applied.
    LegacySDFParser indirect;
    indirect.setPageManager(&pageManager);
    indirect.setScriptManager(&scriptManager);
    indirect.parse(fixture(QStringLiteral("indirect-all.SDF.xml")));
    // Position 1 is the control subscription, since the base page subscription comes first when
    // every flag is on.
    auto* indirectControl = qobject_cast<PopupControlSubscription*>(indirect.getSubscriptions().at(1));
    QVERIFY(indirectControl);
    // These stay 0 until the linked subscriptions pass on values from their tags.
    QCOMPARE(indirectControl->getIndex(), 0);
    QCOMPARE(indirectControl->getX(), 0);
}

// The same broken files are used with validation on and off. On, the message names the file; off,
// the parser's own check for a missing attribute reports it.
void tst_SDFParser::errors_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("skipValidation");
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("subscriptionsBefore");

    // With validation on, the three files fail with the same message, whatever is wrong in them.
    for (const char* name : { "invalid-global.SDF.xml", "invalid-truncated.SDF.xml",
                              "invalid-direct-missing-number.SDF.xml" }) {
        const QString path = fixture(QLatin1String(name));
        QTest::addRow("%s", name) << path << false << path + QLatin1String(" is not valid") << 0;
    }
    QTest::addRow("direct without PopPageNum, validation skipped")
        << fixture(QStringLiteral("invalid-direct-missing-number.SDF.xml")) << true
        << QStringLiteral("PopPageNum is NULL") << 0;
    // The cut-off file yields an empty document rather than a parse error, so the first attribute
    // the parser asks for is the one reported.
    QTest::addRow("truncated, validation skipped: empty document")
        << fixture(QStringLiteral("invalid-truncated.SDF.xml")) << true
        << QStringLiteral("SysDataUse is NULL") << 0;
}

void tst_SDFParser::errors()
{
    QFETCH(QString, path);
    QFETCH(bool, skipValidation);
    QFETCH(QString, message);
    QFETCH(int, subscriptionsBefore);

    QCoreApplication::instance()->setProperty("skip-validation", skipValidation);
    PageManager pageManager;
    ScriptManager scriptManager;
    LegacySDFParser parser;
    parser.setPageManager(&pageManager);
    parser.setScriptManager(&scriptManager);
    QCOMPARE(thrownMessage([&] { parser.parse(path); }), message);
    // The failure comes before a subscription is added, so nothing half-built is left in the list.
    QCOMPARE(parser.getSubscriptions().size(), subscriptionsBefore);
}

// A page change runs the action's script in the thread pool, which writes the page number.
void tst_SDFParser::pageChangeWritesCurrentPageNumber()
{
    // Declared first and so destroyed last: the script manager, whose pool scripts write these
    // tags, is gone before them.
    TagManager tags;
    QVariant init(0);
    tags.init({ new AnalogTag(tag(0), TagDataType::Int16, init, false, QString(), 0, 1000, false,
                              false, 1, 0) });
    PageManager pageManager;
    ScriptManager scriptManager;
    scriptManager.setTagManager(&tags);
    LegacySDFParser parser;
    parser.setPageManager(&pageManager);
    parser.setScriptManager(&scriptManager);
    parser.parse(fixture(QStringLiteral("current-page-only.SDF.xml")));

    // The page manager is the parent and deletes the pages.
    auto* main = new Page(&pageManager);
    auto* other = new Page(&pageManager);
    pageManager.registerPage(QStringLiteral("main"), main);
    pageManager.registerPage(QStringLiteral("other"), other);
    // The numbers 3 and 12 are what the action must report for these pages. They differ from the
    // registration order, so a position could not pass for them.
    pageManager.setPageIndex(3, QStringLiteral("main"), Page::Base);
    pageManager.setPageIndex(12, QStringLiteral("other"), Page::Base);

    auto* action = pageManager.findChild<CurrentPageAction*>();
    QVERIFY(action);
    // The spy is set up before the page opens because the action sends its script during
    // openPage(), as the count checked right after it shows.
    QSignalSpy scripts(action, &CurrentPageAction::runCmd);
    pageManager.openPage(QStringLiteral("main"));
    QCOMPARE(scripts.count(), 1);
    QCOMPARE(scripts.at(0).at(0).toString(), QStringLiteral("tag.setTag('systemdata.systemdatatag_0', 3)"));
    // The second argument is the condition; the action sends none.
    QCOMPARE(scripts.at(0).at(1).toString(), QString());
    // The script runs on a pool thread, so the tag changes some time after openPage() returns and
    // has to be polled.
    QTRY_COMPARE(tags.getTag(tag(0))->getValue().toInt(), 3);

    pageManager.openPage(QStringLiteral("other"));
    QTRY_COMPARE(tags.getTag(tag(0))->getValue().toInt(), 12);
    // Lets the last script finish before the local managers and tags are destroyed.
    QVERIFY(scriptManager.waitForIdle());
}

// Feeds values straight to the subscription, without a tag or a script manager, and looks at the
// scripts it would send, once without reset and once with it.
void tst_SDFParser::basePageSubscriptionScripts()
{
    for (const bool reset : { false, true }) {
        CurrentPageSubscription subscription(tag(1), nullptr);
        subscription.setReset(reset);
        QSignalSpy scripts(&subscription, &CurrentPageSubscription::runCmd);
        // The value at attachment is no choice of page.
        subscription.update(5);
        QCOMPARE(scripts.count(), 0);
        // The second value is the first real choice. With reset, the script also sets the tag back
        // to 0, so choosing the same page again is a change once more.
        subscription.update(2);
        QCOMPARE(scripts.count(), 1);
        QCOMPARE(scripts.at(0).at(0).toString(),
                 reset ? QStringLiteral("page.openPageByIndex(2, 0); tag.setTag('systemdata.systemdatatag_1', 0)")
                       : QStringLiteral("page.openPageByIndex(2, 0)"));
        // With reset, 0 is the idle value written back; without, it is page 0.
        subscription.update(0);
        QCOMPARE(scripts.count(), reset ? 1 : 2);
        // Text that is not a number sends nothing in either mode, so the count stays at its last
        // value.
        subscription.update(QStringLiteral("not a number"));
        QCOMPARE(scripts.count(), reset ? 1 : 2);
    }
}

// Follows one popup through its states: hidden, shown, moved, replaced and hidden again. The
// index, x and y subscriptions pass their values to the control subscription, which alone sends
// scripts.
void tst_SDFParser::popupControlScripts()
{
    PopupControlSubscription control(tag(2), nullptr);
    PopupIndexSubscription index(tag(3), nullptr);
    PopupControlXSubscription x(tag(4), nullptr);
    PopupControlYSubscription y(tag(5), nullptr);
    // The casts give the three pointers one common type; without them the braced list has no type
    // the loop could deduce.
    for (PopupLinkedSubscription* link : { static_cast<PopupLinkedSubscription*>(&index),
                                           static_cast<PopupLinkedSubscription*>(&x),
                                           static_cast<PopupLinkedSubscription*>(&y) })
        link->setControlSubscription(&control);
    QSignalSpy scripts(&control, &PopupControlSubscription::runCmd);
    // Reads the latest script text. The empty check is needed because constLast() must not be
    // called on an empty list.
    auto last = [&] { return scripts.isEmpty() ? QString() : scripts.constLast().at(0).toString(); };

    // Unlike the control value, the first values from these three are taken over at once.
    index.update(7);
    x.update(120);
    y.update(45);
    QCOMPARE(control.getIndex(), 7);
    QCOMPARE(control.getX(), 120);
    QCOMPARE(control.getY(), 45);
    QCOMPARE(scripts.count(), 0); // nothing is shown yet

    control.update(1); // the controller's state at attachment shows nothing
    QCOMPARE(scripts.count(), 0);
    // Going to 0 while nothing is shown sends no close script.
    control.update(0);
    QCOMPARE(scripts.count(), 0);
    // The change from 0 to 1 opens the popup with the values gathered so far: 7, 120, 45.
    control.update(1);
    QCOMPARE(last(), QStringLiteral("page.openPopupByIndex(7, 120, 45)"));
    QVERIFY(control.isShown());
    // A position change while shown sends the open call again with the new x; no close is sent.
    x.update(50);
    QCOMPARE(last(), QStringLiteral("page.openPopupByIndex(7, 50, 45)"));
    // A new index closes popup 7 before opening 8, so the old one does not stay on screen. The
    // position 50, 45 is kept.
    index.update(8);
    QCOMPARE(last(), QStringLiteral("page.closePageByIndex(7, 1); page.openPopupByIndex(8, 50, 45)"));
    // A non-zero value counts as shown, so going from 1 to 2 changes nothing. The three scripts so
    // far are the opening, the move and the swap to 8.
    control.update(2); // still shown
    QCOMPARE(scripts.count(), 3);
    control.update(0);
    QCOMPARE(last(), QStringLiteral("page.closePageByIndex(8, 1)"));
    QVERIFY(!control.isShown());
    // While hidden, a new y sends no script, so the count stays at the 4 reached by closing.
    y.update(60);
    QCOMPARE(scripts.count(), 4);
}

// The whole path: tag values through the subscriptions, their scripts in the thread pool,
// the script manager's requests connected to the page manager as the application does.
void tst_SDFParser::tagsSteerPagesAndPopups()
{
    TagManager tags;
    QList<Tag*> systemTags;
    // Creates tags 0 to 5, one for each role the fixture uses, with a starting value of 0.
    for (int i = 0; i < 6; ++i) {
        QVariant init(0);
        systemTags.append(new AnalogTag(tag(i), TagDataType::Int16, init, false, QString(), 0, 1000,
                                        false, false, 1, 0));
    }
    tags.init(systemTags);
    PageManager pageManager;
    ScriptManager scriptManager;
    scriptManager.setTagManager(&tags);
    // Scripts and signals carry the page type as a plain number; the lambda turns it back into
    // Page::Type.
    connect(&scriptManager, &ScriptManager::openPageByIndexRequested, &pageManager,
            [&](int index, int type) { pageManager.openPageByIndex(index, Page::Type(type)); });
    connect(&scriptManager, &ScriptManager::closePageByIndexRequested, &pageManager,
            [&](int index, int type) { pageManager.closePageByIndex(index, Page::Type(type)); });
    connect(&scriptManager, &ScriptManager::openPopupByIndexRequested, &pageManager,
            &PageManager::openPopupByIndex);

    auto* main = new Page(&pageManager);
    auto* other = new Page(&pageManager);
    auto* help = new Popup(&pageManager);
    pageManager.registerPage(QStringLiteral("main"), main);
    pageManager.registerPage(QStringLiteral("other"), other);
    pageManager.registerPopupPage(QStringLiteral("help"), help);
    pageManager.setPageIndex(1, QStringLiteral("main"), Page::Base);
    pageManager.setPageIndex(2, QStringLiteral("other"), Page::Base);
    // Page numbers are registered together with a type, so this one applies to popups, not to base
    // pages.
    pageManager.setPageIndex(5, QStringLiteral("help"), Page::Popup);

    LegacySDFParser parser;
    parser.setPageManager(&pageManager);
    parser.setScriptManager(&scriptManager);
    parser.parse(fixture(QStringLiteral("indirect-all.SDF.xml")));
    // The parser creates the subscriptions but does not attach them. Here they start to receive
    // values, beginning with the 0 in each tag, which selects no page and shows no popup.
    for (Subscription* subscription : parser.getSubscriptions())
        tags.getTag(subscription->getTagName())->addSubscription(*subscription);
    // Opening main makes the action report its number, 1, to tag 0.
    pageManager.openPage(QStringLiteral("main"));
    QTRY_COMPARE(tags.getTag(tag(0))->getValue().toInt(), 1);

    // Base page by number, with reset: the tag returns to 0 and the page number is reported.
    tags.getTag(tag(1))->setValue(2);
    // Number 2 belongs to other. The change goes through a pool script and a request back to this
    // thread, so the test polls.
    QTRY_COMPARE(pageManager.currentPageName(), QStringLiteral("other"));
    // The reset writes 0, which the subscription takes as idle, so it does not set off another
    // page change.
    QTRY_COMPARE(tags.getTag(tag(1))->getValue().toInt(), 0);
    QTRY_COMPARE(tags.getTag(tag(0))->getValue().toInt(), 2);

    // Index and position are set before the control tag, so the popup opens in the right place at
    // once. Until then nothing may be open.
    tags.getTag(tag(3))->setValue(5);
    tags.getTag(tag(4))->setValue(30);
    tags.getTag(tag(5))->setValue(40);
    QVERIFY(pageManager.openPopups().isEmpty());
    tags.getTag(tag(2))->setValue(1);
    QTRY_VERIFY(pageManager.isPopupOpen(QStringLiteral("help")));
    QCOMPARE(help->getX(), 30);
    QCOMPARE(help->getY(), 40);
    tags.getTag(tag(2))->setValue(0);
    QTRY_VERIFY(!pageManager.isPopupOpen(QStringLiteral("help")));
    // The closing script has to finish before the tags and managers go out of scope.
    QVERIFY(scriptManager.waitForIdle());
}

// Creates the application object that init() and the data-driven tests reach through
// QCoreApplication::instance().
QTEST_MAIN(tst_SDFParser)
#include "tst_sdfparser.moc"
