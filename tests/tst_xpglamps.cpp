// Switch lamps: their settings, state tags, per-state images and texts, every action on press
// and release, the security gate, and their look in each state, on real pages.

#include "LaneProbe.h"
#include "PageWindow.h"
#include "XPGTestHarness.h"

#include "gui/Lamp.h"
#include "gui/input/LampConstantValueAction.h"
#include "gui/input/LampOperationAction.h"
#include "security/SecurityManager.h"
#include "security/SecurityUser.h"
#include "strings/StringTable.h"
#include "subscriptions/LampMultiLanguageStringSubscription.h"
#include "subscriptions/LampStateSubscription.h"
#include "tags/AnalogTag.h"
#include "tags/DigitalTag.h"
#include "tags/TagDataType.h"
#include "tags/TagManager.h"

#include <QFile>
#include <QImage>
#include <QTemporaryDir>

using namespace orvan;

namespace {

using Attributes = QMap<QString, QString>;

// A lamp as the editor writes it: these attributes over the defaults (an empty value drops
// the attribute), and the children given.
QString lampXml(const Attributes& overrides, const QString& down = QString(), const QString& up = QString(),
                const QString& statuses = QString(), const QString& texts = QString())
{
    // The defaults describe a lamp that every test can parse as it stands. Its state tag is tag 1
    // ("lamp.cmd"), -1 stands for no tag, and neither a delay nor a security level applies.
    // "DelayTime" counts tenths of a second: 5 becomes an interval of 500 ms.
    Attributes attributes = {
        { "Height", "40" },         { "Width", "80" },         { "Left", "10" },         { "Top", "20" },
        { "DelayTime", "5" },       { "UseDisplayDelay", "false" }, { "TouchDelay", "0" }, { "TouchType", "0" },
        { "UseLamp", "true" },      { "NoShape", "false" },    { "TouchSecurity", "0" }, { "TouchCondition", "-1" },
        { "Point1Index", "1" },     { "Point2Index", "-1" },   { "Point3Index", "-1" },  { "Point4Index", "-1" },
        { "SubType", "0" },         { "LampType", "0" },
    };
    for (auto it = overrides.cbegin(); it != overrides.cend(); ++it) {
        if (it.value() == QLatin1String("<none>"))
            attributes.remove(it.key());
        else
            attributes.insert(it.key(), it.value());
    }
    // QMap iterates in key order, so the attributes are written sorted by name, whatever order a
    // test gives them in.
    QString text = QStringLiteral("<SwitchLampObjInfo");
    for (auto it = attributes.cbegin(); it != attributes.cend(); ++it)
        text += QStringLiteral(" %1=\"%2\"").arg(it.key(), it.value().toHtmlEscaped());
    // The arg() call binds to the literal alone and fills its four places in one pass. A percent
    // sign in an attribute value or in a child element is therefore left as it is.
    return text + QStringLiteral("><DownTouchInfo>%1</DownTouchInfo><UpTouchInfo>%2</UpTouchInfo>"
                                 "<StatusCount>%3</StatusCount><TextObjectCount>%4</TextObjectCount>"
                                 "</SwitchLampObjInfo>")
                      .arg(down, up, statuses, texts);
}

// Without a group the lamp shows the literal text, and the default standing 5 centres it both
// ways. The three font flags are spelled differently on purpose of the checks in texts(): "True"
// and "yes" must read as true, "0" as false.
QString textObject(int state, const QString& text, int standing = 5, int group = -1, int row = -1)
{
    // The places are filled one after another and nothing is escaped here, so the text given must
    // hold neither place markers such as "%3" nor characters that are special in XML.
    return QStringLiteral("<TextObject index=\"%1\" StringData=\"%2\" FontColor=\"#ffffff\" FontName=\"Sans\" "
                          "FontWeight=\"True\" FontItalic=\"0\" FontUnderline=\"yes\" FontSize=\"11\" "
                          "FontStanding=\"%3\" StringGroupNo=\"%4\" StringIndex=\"%5\"/>")
        .arg(state)
        .arg(text)
        .arg(standing)
        .arg(group)
        .arg(row);
}

// What the gate says of a touch on the lamp of level 1 while nobody is logged in.
const char RefusedTouch[] = "Lamps:lamp 1 : touch refused, it needs security level 1 and the current user has 0";

// Down actions of the delay tests: "lamp.cmd" set, and "lamp.jog" on while pressed.
const QString SetAndJog = QStringLiteral("<TagWriteDetails PointIndex=\"1\" WriteType=\"1\" WriteValue=\"1\"/>"
                                         "<MomentaryDetails PointIndex=\"2\" DownValue=\"1\" UpValue=\"0\"/>");

// Lamps refer to these tags by index. The names are in mixed case while the tag manager holds them
// in lower case, so the tests also show that the parser lowers them. Index 9 must stay unused,
// since tests take it as an index the page does not list. The count of four is repeated in
// parse().
const QString Tags = QStringLiteral("<TagInfo index=\"1\" TagName=\"Lamp.Cmd\" DataType=\"Bit\"/>"
                                    "<TagInfo index=\"2\" TagName=\"Lamp.Jog\" DataType=\"Bit\"/>"
                                    "<TagInfo index=\"3\" TagName=\"Lamp.Count\" DataType=\"Float\"/>"
                                    "<TagInfo index=\"4\" TagName=\"Lamp.Step\" DataType=\"Float\"/>");

// The tags of the lamp pages, run by the page's script manager, and a user of level 1.
class LampPage : public XPGTestHarness
{
public:
    // Everything a lamp is parsed against has to be in place before parse() is called: the tags,
    // the user, the security manager and the command scripts.
    LampPage()
    {
        // All tags start at off or zero, which the tests take as the value of a tag that no action
        // has written yet.
        QVariant off(false), zero(0.0);
        tags.init({ new DigitalTag(QStringLiteral("lamp.cmd"), TagDataType::Bool, off, false, QString()),
                    new DigitalTag(QStringLiteral("lamp.jog"), TagDataType::Bool, off, false, QString()),
                    new AnalogTag(QStringLiteral("lamp.count"), TagDataType::Float, zero, false, QString(), 0, 0,
                                  false, false, 1, 0),
                    new AnalogTag(QStringLiteral("lamp.step"), TagDataType::Float, zero, false, QString(), 0, 0,
                                  false, false, 1, 0) });
        scriptManager.setTagManager(&tags);
        security.registerUser(new SecurityUser(QStringLiteral("operator"), QStringLiteral("secret"), 1));
        parser->setSecurityManager(&security);
        // The key is the number a lamp uses in "CommandIndex" or "TouchCondition". Script 2 copies
        // "lamp.step" to "lamp.count" and serves as an action.
        commandScripts.insert(2, new Script(QStringLiteral("Count"),
                                            QStringLiteral("tag.setTag('lamp.count', tag.getTag('lamp.step'));"),
                                            Script::Command));
        // The tag the script reads is declared by hand. It is what actions() later finds as a
        // subscription of the page.
        commandScripts[2]->insertUsedTag({ QStringLiteral("lamp.step") });
        // Script 3 is a condition that holds at any time and writes no tag, so it can also be an
        // action without side effects.
        commandScripts.insert(3, new Script(QStringLiteral("Allowed"), QStringLiteral("true"), Script::Command));
        parser->insertCommandScripts(commandScripts);
    }

    ~LampPage()
    {
        // Scripts may still be running when a test ends. They use the script objects deleted below
        // and the tags, which as members of this class are destroyed before the harness, so the
        // wait has to come first.
        scriptManager.waitForIdle();
        qDeleteAll(commandScripts);
    }

    // Writes a page with the given lamps and parses it. The result is the parser's error text,
    // empty on success, so a test compares it with QString() and a failure prints the reason.
    QString parse(const QString& lamps)
    {
        // The expected messages begin with "Lamps:", the part of this file name before the first
        // dot. Another name would mean other texts in the tests.
        const QString path = dir.filePath(QStringLiteral("Lamps.XPG.xml"));
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            return QStringLiteral("cannot write the page");
        // Lamps and tag list go in with one arg() call, so percent signs in the lamps are not
        // taken for places. The page is 400 by 300 and white, which looksOfEachState() counts on.
        file.write(QStringLiteral("<ZolmetPageFile><FileInformation X1=\"0\" Y1=\"0\" X2=\"400\" Y2=\"300\" "
                                  "PageType=\"Base\" PageColor=\"#ffffff\" OpenCommandIndex=\"-1\" "
                                  "CloseCommandIndex=\"-1\" Level=\"0\"/><NumberOfObjectBase/>"
                                  "<SwitchLampObjInfos>%1</SwitchLampObjInfos>"
                                  "<NumberOfFullTagInfo value=\"4\">%2</NumberOfFullTagInfo><NumberOfRearTagInfo/>"
                                  "</ZolmetPageFile>")
                       .arg(lamps, Tags)
                       .toUtf8());
        // Closing flushes the buffered text to disk. The parser opens the file by its path and
        // could otherwise read a page cut short.
        file.close();
        return parseErrorAt(path);
    }

    // Lamps are no page objects: they are found as the page item's children, in order.
    QList<Lamp*> lamps() const { return page()->getItem()->findChildren<Lamp*>(QString(), Qt::FindDirectChildrenOnly); }
    // An index beyond the last lamp gives a null pointer, as QList::value() returns a default
    // value there.
    Lamp* lamp(int i = 0) const { return lamps().value(i); }

    // Connects what the parser made to the tags of the same name. Call it after parse(), and
    // before any write whose effect the lamp should show. A subscription to a tag the manager does
    // not have is passed over.
    void attachSubscriptions()
    {
        // qAsConst() keeps the loop from detaching, and so copying, the parser's list.
        for (Subscription* subscription : qAsConst(parser->getSubscriptions())) {
            if (Tag* tag = tags.getTag(subscription->getTagName()))
                tag->addSubscription(*subscription);
        }
    }

    // Sets the tag and then runs one update pass, so attached lamps have the new value when this
    // returns. The name must be one of the four tags, since the pointer is used unchecked.
    void write(const QString& name, const QVariant& value)
    {
        tags.getTag(name)->setValue(value);
        subscriptionManager.updateSubscriptions();
    }
    QVariant value(const QString& name) const { return tags.getTag(name)->getValue(); }
    // The value once every script started so far has run.
    QVariant settledValue(const QString& name)
    {
        // On a timeout a text is returned in place of the value. The comparison in the test then
        // fails and shows why.
        if (!scriptManager.waitForIdle())
            return QStringLiteral("scripts still running");
        return value(name);
    }

    // Holds the page file and the bitmaps of looksOfEachState(). The directory is removed from
    // disk along with this object.
    QTemporaryDir dir;
    TagManager tags;
    SecurityManager security;
};

} // namespace

// An action's script and the value it is run with, if any.
static QString describeAction(const GUIScriptAction& action)
{
    // An invalid argument means the script takes no value, and only its text is returned. A tag
    // write of 1 gives "tag.setTag('lamp.cmd', value); with 1".
    const QVariant value = action.getArgument();
    return value.isValid() ? action.getScript() + QStringLiteral(" with ") + value.toString() : action.getScript();
}

// Qt Test runs the private slots in the order declared here. A slot ending in "_data" fills the
// table for the test of the same name, which then runs once per row.
class tst_XPGLamps : public QObject
{
    Q_OBJECT

private slots:
    void init();

    void settings_data();
    void settings();
    void stateTags_data();
    void stateTags();
    void texts_data();
    void texts();
    void stateImages();
    void actions();
    void actionOnATagThePageLacksIsSkipped_data();
    void actionOnATagThePageLacksIsSkipped();
    void pressAndReleaseInAWindow();
    void eachActionRunsInItsOperation_data();
    void eachActionRunsInItsOperation();
    void gateRefusesTooLowALevel();
    void delayTypes_data();
    void delayTypes();
    void heldLampOperatesOnceHeldForTheInterval();
    void earlyEndCancelsThePressActions_data();
    void earlyEndCancelsThePressActions();
    void offDelayRunsTheReleaseActionsLater();
    void holdEndingAfterALogoutIsRefused();
    void showDelay_data();
    void showDelay();
    void looksOfEachState();
    void missingAttributeStopsThePage();
};

void tst_XPGLamps::init()
{
    // The property belongs to the application and outlives a single test. texts() and actions()
    // switch validation off, so it is switched on again here, before each test and each data row.
    QCoreApplication::instance()->setProperty("skip-validation", false);
}

void tst_XPGLamps::settings_data()
{
    QTest::addColumn<Attributes>("attributes");
    QTest::addColumn<bool>("showDelay");
    QTest::addColumn<bool>("emptyImage");
    QTest::addColumn<int>("stateMode");
    QTest::addColumn<int>("delayType");

    QTest::addRow("defaults") << Attributes() << false << false << 0 << 0;
    // The delay type is made of two bits: 1 holds back the press, 2 holds back the release.
    // "TouchDelay" 1 and "TouchType" 2 give 1 + 2 = 3.
    QTest::addRow("TouchDelay 1 and TouchType 2 add up")
        << Attributes{ { "TouchDelay", "1" }, { "TouchType", "2" } } << false << false << 0 << 3;
    // These rows fix how a flag is read: "True" and "yes" count as true, "0" and an empty value as
    // false, and none of them is an error.
    QTest::addRow("UseDisplayDelay True") << Attributes{ { "UseDisplayDelay", "True" } } << true << false << 0 << 0;
    QTest::addRow("UseDisplayDelay yes") << Attributes{ { "UseDisplayDelay", "yes" } } << true << false << 0 << 0;
    QTest::addRow("UseDisplayDelay 0") << Attributes{ { "UseDisplayDelay", "0" } } << false << false << 0 << 0;
    QTest::addRow("UseDisplayDelay empty") << Attributes{ { "UseDisplayDelay", "" } } << false << false << 0 << 0;
    QTest::addRow("NoShape true") << Attributes{ { "NoShape", "true" } } << false << true << 0 << 0;
    // The state mode comes from two attributes: "SubType" 1 gives 1, "LampType" 1 gives 2, and
    // both together give 3.
    QTest::addRow("sub type 1") << Attributes{ { "SubType", "1" } } << false << false << 1 << 0;
    QTest::addRow("lamp type 1") << Attributes{ { "LampType", "1" } } << false << false << 2 << 0;
    QTest::addRow("both 1") << Attributes{ { "SubType", "1" }, { "LampType", "1" } } << false << false << 3 << 0;
    // "SubType" 2 gives mode 3 on its own, where "LampType" is 0. The number is not carried over
    // as it stands.
    QTest::addRow("sub type 2") << Attributes{ { "SubType", "2" } } << false << false << 3 << 0;
}

void tst_XPGLamps::settings()
{
    QFETCH(Attributes, attributes);
    QFETCH(bool, showDelay);
    QFETCH(bool, emptyImage);
    QFETCH(int, stateMode);
    QFETCH(int, delayType);

    LampPage page;
    QCOMPARE(page.parse(lampXml(attributes)), QString());
    Lamp* lamp = page.lamp();
    QVERIFY(lamp);
    // No row overrides the geometry, so each must show the defaults: left 10, top 20, width 80,
    // height 40.
    QCOMPARE(QRect(lamp->getX(), lamp->getY(), lamp->getWidth(), lamp->getHeight()), QRect(10, 20, 80, 40));
    QCOMPARE(lamp->getObjectParentItem(), page.page()->getItem());
    // The default "DelayTime" of 5 is five tenths of a second. The interval is stored even where
    // the delay type is 0 and nothing is delayed.
    QCOMPARE(lamp->getDelayInterval(), 500);
    QCOMPARE(int(lamp->getDelayType()), delayType);
    QCOMPARE(lamp->getShowDelay(), showDelay);
    QCOMPARE(lamp->getEmptyImage(), emptyImage);
    QCOMPARE(int(lamp->getStateMode()), stateMode);
    // Lamps are neither in the object registry nor named in the GUI manager.
    QVERIFY(page.parser->getObjectsByIndex().isEmpty());
    QVERIFY(page.guiManager.getGUIObjects().isEmpty());
}

void tst_XPGLamps::stateTags_data()
{
    QTest::addColumn<Attributes>("attributes");
    QTest::addColumn<QStringList>("states"); // "place:tag" of each "lampstate" subscription
    QTest::addColumn<QString>("warning");

    // The place is the number in the attribute name less one: "Point1Index" fills place 0 and
    // "Point3Index" place 2. An index of -1 makes no subscription, and the later places do not
    // move up to close the gap.
    QTest::addRow("places 0 and 2")
        << Attributes{ { "Point1Index", "3" }, { "Point2Index", "-1" }, { "Point3Index", "4" }, { "Point4Index", "-1" } }
        << QStringList{ "0:lamp.count", "2:lamp.step" } << QString();
    // The point indexes, "SubType" and "LampType" are not read at all.
    QTest::addRow("without lamp") << Attributes{ { "UseLamp", "false" }, { "Point1Index", "<none>" },
                                                 { "Point2Index", "<none>" }, { "Point3Index", "<none>" },
                                                 { "Point4Index", "<none>" }, { "SubType", "<none>" },
                                                 { "LampType", "<none>" } }
                                  << QStringList() << QString();
    // "Point2Index" 9 would fill place 1. The lamp is still made and keeps its tag at place 0;
    // only a warning tells of the gap.
    QTest::addRow("an index the page does not list leaves its place without a tag")
        << Attributes{ { "Point1Index", "3" }, { "Point2Index", "9" } } << QStringList{ "0:lamp.count" }
        << "Lamps:lamp 1: the state tag of Point2Index (tag index 9 is not in the page's tag list) is skipped";
}

void tst_XPGLamps::stateTags()
{
    QFETCH(Attributes, attributes);
    QFETCH(QStringList, states);
    QFETCH(QString, warning);

    LampPage page;
    // The expected message must be announced before parse() gives it out. An announced message
    // that does not come fails the test, so rows without a warning announce nothing.
    if (!warning.isEmpty())
        QTest::ignoreMessage(QtWarningMsg, qPrintable(warning));
    QCOMPARE(page.parse(lampXml(attributes)), QString());
    QStringList made;
    for (Subscription* subscription : page.parser->getSubscriptions()) {
        // The cast also checks the kind: a lamp with these settings must bring no subscription
        // other than those for its states.
        auto* state = qobject_cast<LampStateSubscription*>(subscription);
        QVERIFY(state);
        QCOMPARE(state->getGUIObject(), page.lamp());
        made << QStringLiteral("%1:%2").arg(state->getIndex()).arg(state->getTagName());
    }
    // The order counts as well. The subscriptions are listed by rising place.
    QCOMPARE(made, states);
}

void tst_XPGLamps::texts_data()
{
    QTest::addColumn<QString>("textObjects");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("horizontal");
    QTest::addColumn<int>("vertical");
    QTest::addColumn<int>("languageSubscriptions");

    // "FontStanding" holds two fields of two bits. The low one is horizontal: 0 left, 1 centre, 2
    // right. The next one is vertical: 0 top, 1 centre, 2 bottom. So 5 = 1 + 4 is centred both
    // ways and 10 = 2 + 8 is right and bottom.
    QTest::addRow("standing 0") << textObject(1, "Run", 0) << "Run" << int(Qt::AlignLeft) << int(Qt::AlignTop) << 0;
    QTest::addRow("standing 5") << textObject(1, "Run", 5) << "Run" << int(Qt::AlignHCenter) << int(Qt::AlignVCenter)
                                << 0;
    QTest::addRow("standing 10") << textObject(1, "Run", 10) << "Run" << int(Qt::AlignRight) << int(Qt::AlignBottom)
                                 << 0;
    // 15 = 3 + 12 puts 3 in both fields, a value that is read as centre.
    QTest::addRow("standing 15 is centre twice")
        << textObject(1, "Run", 15) << "Run" << int(Qt::AlignHCenter) << int(Qt::AlignVCenter) << 0;
    // 22 = 16 + 6. The 16 lies above both fields and is dropped; 6 = 2 + 4 gives right and
    // vertically centred.
    QTest::addRow("higher bits are ignored") << textObject(1, "Run", 16 + 6) << "Run" << int(Qt::AlignRight)
                                             << int(Qt::AlignVCenter) << 0;
    // Row 1 of group 2 is "Stop". A text from a group replaces the literal "Run", and with a
    // single column there is no language to follow, hence no subscription.
    QTest::addRow("single-column group") << textObject(1, "Run", 5, 2, 1) << "Stop" << int(Qt::AlignHCenter)
                                         << int(Qt::AlignVCenter) << 0;
    // The text stays empty until the selector tag has given a column. "Run" is not shown in the
    // meantime.
    QTest::addRow("multi-column group follows the selector")
        << textObject(1, "Run", 5, 1, 0) << "" << int(Qt::AlignHCenter) << int(Qt::AlignVCenter) << 1;
    // Group 7 does not exist in the string table. The text is then empty and does not fall back to
    // "Run".
    QTest::addRow("missing group") << textObject(1, "Run", 5, 7, 0) << "" << int(Qt::AlignHCenter)
                                   << int(Qt::AlignVCenter) << 0;
    QTest::addRow("other elements are skipped")
        << "<Other index=\"1\"/>" + textObject(1, "Run", 5) << "Run" << int(Qt::AlignHCenter) << int(Qt::AlignVCenter)
        << 0;
}

void tst_XPGLamps::texts()
{
    QFETCH(QString, textObjects);
    QFETCH(QString, text);
    QFETCH(int, horizontal);
    QFETCH(int, vertical);
    QFETCH(int, languageSubscriptions);

    QCoreApplication::instance()->setProperty("skip-validation", true); // the row with an element the schema does not know
    LampPage page;
    // Group 1 has two columns in row 0, "Start" and "Anlauf". Group 2 is created as a
    // single-column group and filled at row 1. The arguments of insertString() are text, group,
    // row and column.
    page.stringTable.createStringGroup(1, false);
    page.stringTable.insertString(QStringLiteral("Start"), 1, 0, 0);
    page.stringTable.insertString(QStringLiteral("Anlauf"), 1, 0, 1);
    page.stringTable.createStringGroup(2, true);
    page.stringTable.insertString(QStringLiteral("Stop"), 2, 1, 0);
    // The selector has to be named before the page is parsed, since the language subscription is
    // made for this tag during parsing.
    page.parser->setMultiLanguageSelectorTagName(QStringLiteral("lamp.step"));
    // With "UseLamp" false the lamp has no state subscriptions, so the number counted below is
    // that of the language subscriptions alone.
    QCOMPARE(page.parse(lampXml({ { "UseLamp", "false" } }, QString(), QString(), QString(), textObjects)), QString());

    const Lamp::StateText state = page.lamp()->getStateText(1);
    QCOMPARE(state.text, text);
    QCOMPARE(state.color, QColor(Qt::white));
    QCOMPARE(state.fontFamily, QStringLiteral("Sans"));
    QCOMPARE(state.bold, true);
    QCOMPARE(state.italic, false);
    QCOMPARE(state.underline, true);
    QCOMPARE(state.fontSize, 11);
    QCOMPARE(state.horizontalAlignment, horizontal);
    QCOMPARE(state.verticalAlignment, vertical);
    const QList<Subscription*>& subscriptions = page.parser->getSubscriptions();
    QCOMPARE(subscriptions.size(), languageSubscriptions);
    if (languageSubscriptions) {
        auto* language = qobject_cast<LampMultiLanguageStringSubscription*>(subscriptions.first());
        QVERIFY(language);
        QCOMPARE(language->getTagName(), QStringLiteral("lamp.step"));
        QCOMPARE(language->getStateIndex(), 1);
        // The selector's value is the column of the state's text.
        language->update(1);
        // No tag feeds the subscription in this test, so both steps are done by hand: update()
        // hands over the value and applyPendingValue() brings it to the lamp. Value 1 picks column
        // 1 of row 0, "Anlauf".
        language->applyPendingValue();
        QCOMPARE(page.lamp()->getStateText(1).text, QStringLiteral("Anlauf"));
    }
}

void tst_XPGLamps::stateImages()
{
    LampPage page;
    ImageProperties on;
    on.setRelativeImagePath(QStringLiteral("lamps/on.bmp"));
    page.lampImages.insert(1, &on);
    // The index is the lamp's state and the value is the number of an image in the library. State
    // 1 gets image 1, while image 9 was never inserted.
    const QString statuses = QStringLiteral("<Status index=\"1\" value=\"1\"/><Status index=\"0\" value=\"9\"/>");
    QCOMPARE(page.parse(lampXml({}, QString(), QString(), statuses)
                        + lampXml({ { "Width", "120" }, { "Height", "60" } }, QString(), QString(), statuses)),
             QString());
    QCOMPARE(page.lamps().size(), 2);
    for (Lamp* lamp : page.lamps()) {
        QCOMPARE(lamp->getImageProperties(1), &on);
        QCOMPARE(lamp->getImageProperties(0), nullptr); // 9 is not in the library
    }
    // One image for every lamp that shows it: it has the size of the last.
    QCOMPARE(QSize(on.getWidth(), on.getHeight()), QSize(120, 60));
    // The image is registered with the provider under its relative path, and as the very same
    // object, not a copy.
    QCOMPARE(page.imageProvider->getImageProperties(QStringLiteral("lamps/on.bmp")), &on);
}

void tst_XPGLamps::actions()
{
    LampPage page;
    // The list covers each kind of action along with its special cases. An "OffsetPointIndex" of
    // -1 takes the constant 2.5 as operand, whereas index 4 reads "lamp.step" and leaves the 3.0
    // unused. Command 99 does not exist and, like the unknown element, yields no action.
    const QString down = QStringLiteral(
        "<TagWriteDetails PointIndex=\"1\" WriteType=\"2\" WriteValue=\"1\"/>"
        "<WriteCalculationDetails OffsetPointIndex=\"-1\" OffsetValue=\"2.5\" Operator=\"0\" PointIndex=\"3\"/>"
        "<WriteCalculationDetails OffsetPointIndex=\"4\" OffsetValue=\"3.0\" Operator=\"3\" PointIndex=\"3\"/>"
        "<ScriptDetails CommandIndex=\"2\"/><ScriptDetails CommandIndex=\"99\"/>"
        "<OpenPageDetails Text=\"Tank'); x('.XPG\"/><KeyInputDetails KeyCode=\"F1\"/><KeyInputDetails KeyCode=\"nokey\"/>"
        "<Unknown/>");
    const QString up = QStringLiteral("<MomentaryDetails PointIndex=\"2\" DownValue=\"1\" UpValue=\"0\"/>");
    QCoreApplication::instance()->setProperty("skip-validation", true); // an element the editor never writes
    // "TouchCondition" 3 is the script "Allowed", whose text "true" each action must carry as its
    // condition. Without state tags, the subscriptions counted at the end are not those of the
    // lamp itself.
    QCOMPARE(page.parse(lampXml({ { "UseLamp", "false" }, { "TouchCondition", "3" } }, down, up)), QString());

    QStringList scripts;
    // findChildren() returns the direct children in the order they were added, so the list below
    // also fixes the order in which the actions are made.
    for (const GUIScriptAction* action : page.lamp()->findChildren<GUIScriptAction*>()) {
        QCOMPARE(action->getCondition(), QStringLiteral("true"));
        scripts << describeAction(*action);
    }
    const QString count = QStringLiteral("Number(tag.getTag('lamp.count'))");
    // Some details are easy to lose here. A division is skipped when its operand is 0. The page
    // name is put in lower case, loses ".XPG" and has its quotes escaped, so a quote cannot end
    // the script's string early. An unknown key name becomes the space key.
    QCOMPARE(scripts, (QStringList{
                          "tag.setTag('lamp.cmd', value); with 1",
                          "(function () { var operand = Number(value); tag.setTag('lamp.count', " + count
                              + " + operand); })(); with 2.5",
                          "(function () { var operand = Number(tag.getTag('lamp.step')); if (operand !== 0) "
                          "tag.setTag('lamp.count', " + count + " / operand); })();",
                          "tag.setTag('lamp.count', tag.getTag('lamp.step'));",
                          "page.openPage('tank\\'); x(\\'');",
                          QStringLiteral("keyboard.sendKeyEvent(%1);").arg(int(Qt::Key_F1)),
                          QStringLiteral("keyboard.sendKeyEvent(%1);").arg(int(Qt::Key_Space)),
                          // The momentary pair, from "UpTouchInfo" all the same.
                          "tag.setTag('lamp.jog', value); with 1",
                          "tag.setTag('lamp.jog', value); with 0",
                      }));
    // Type 2 is the "WriteType" of the first element. The second write has type 4, which no
    // element of this page gives as its "WriteType".
    const auto writes = page.lamp()->findChildren<LampConstantValueAction*>();
    QCOMPARE(int(writes.at(0)->getType()), 2);
    QCOMPARE(int(writes.at(1)->getType()), 4);
    // The script's tags stay served while the page is open.
    QCOMPARE(page.parser->getSubscriptions().size(), 1);
    QCOMPARE(page.parser->getSubscriptions().first()->getTagName(), QStringLiteral("lamp.step"));
}

void tst_XPGLamps::actionOnATagThePageLacksIsSkipped_data()
{
    QTest::addColumn<QString>("down");
    QTest::addColumn<QString>("element");

    QTest::addRow("tag write") << "<TagWriteDetails PointIndex=\"9\" WriteType=\"1\" WriteValue=\"1\"/>"
                               << "TagWriteDetails";
    // Only the target is unknown in this row; the operand, tag 4, is on the page. The warning must
    // therefore come from the target.
    QTest::addRow("write calculation target")
        << "<WriteCalculationDetails OffsetPointIndex=\"4\" OffsetValue=\"0\" Operator=\"0\" PointIndex=\"9\"/>"
        << "WriteCalculationDetails";
    QTest::addRow("momentary pair") << "<MomentaryDetails PointIndex=\"9\" DownValue=\"1\" UpValue=\"0\"/>"
                                    << "MomentaryDetails";
}

void tst_XPGLamps::actionOnATagThePageLacksIsSkipped()
{
    QFETCH(QString, down);
    QFETCH(QString, element);

    LampPage page;
    // The warning is given while the page is parsed, so it is announced before that. If it does
    // not come, the test fails.
    QTest::ignoreMessage(QtWarningMsg,
                         qPrintable(QStringLiteral("Lamps:lamp 1: the %1 action (tag index 9 is not in the page's "
                                                   "tag list) is skipped")
                                        .arg(element)));
    // The valid action stands after the skipped one. It can only turn up if parsing goes on past
    // the skipped element.
    const QString kept = QStringLiteral("<TagWriteDetails PointIndex=\"1\" WriteType=\"1\" WriteValue=\"1\"/>");
    QCOMPARE(page.parse(lampXml({ { "UseLamp", "false" } }, down + kept)), QString());
    // The other actions of the lamp stay.
    QStringList scripts;
    for (const GUIScriptAction* action : page.lamp()->findChildren<GUIScriptAction*>())
        scripts << describeAction(*action);
    QCOMPARE(scripts, QStringList{ "tag.setTag('lamp.cmd', value); with 1" });
}

void tst_XPGLamps::pressAndReleaseInAWindow()
{
    LampPage page;
    const QString down = QStringLiteral("<TagWriteDetails PointIndex=\"1\" WriteType=\"1\" WriteValue=\"1\"/>"
                                        "<MomentaryDetails PointIndex=\"2\" DownValue=\"1\" UpValue=\"0\"/>");
    // The release adds "lamp.step" to "lamp.count". With a step of 2.5 the count goes from 0 to
    // 2.5 after the first release and to 5.0 after the second.
    const QString up = QStringLiteral(
        "<WriteCalculationDetails OffsetPointIndex=\"4\" OffsetValue=\"0\" Operator=\"0\" PointIndex=\"3\"/>");
    QCOMPARE(page.parse(lampXml({}, down, up)), QString());
    page.attachSubscriptions();
    page.write(QStringLiteral("lamp.step"), 2.5);
    PageWindow window(page);
    // The press goes through a real window, which takes part in input only once it is shown.
    // Without this check a failure to show it would look like a fault of the lamp.
    QVERIFY(window.exposed);
    Lamp* lamp = page.lamp();
    QCOMPARE(lamp->getState(), 0);

    window.press(*lamp);
    // The scripts do not finish within the press, so the values are polled rather than read once.
    QTRY_COMPARE(page.value(QStringLiteral("lamp.jog")), QVariant(true));
    QTRY_COMPARE(page.value(QStringLiteral("lamp.cmd")), QVariant(true));
    // Waiting until no script is left makes the 0 below mean something: the release action did not
    // run on the press, rather than not having run yet.
    QVERIFY(page.scriptManager.waitForIdle());
    QCOMPARE(page.value(QStringLiteral("lamp.count")).toDouble(), 0.0);
    // The lamp shows the state its tag now has.
    page.subscriptionManager.updateSubscriptions();
    // The write came from a script, without the update pass that write() makes, so the pass is run
    // by hand. "lamp.cmd" is now on, which is state 1.
    QCOMPARE(lamp->getState(), 1);

    window.release(*lamp);
    QTRY_COMPARE(page.value(QStringLiteral("lamp.jog")), QVariant(false));
    QTRY_COMPARE(page.value(QStringLiteral("lamp.count")).toDouble(), 2.5);
    // A second full touch shows that the actions are not used up by the first one.
    window.tap(*lamp);
    QTRY_COMPARE(page.value(QStringLiteral("lamp.count")).toDouble(), 5.0);
}

// The operation a lamp's action hands its script to, seen from the thread its condition
// script ran on: the condition ("Probe") counts on "lamp.step", in the same run as the action.
void tst_XPGLamps::eachActionRunsInItsOperation_data()
{
    QTest::addColumn<QString>("down");
    QTest::addColumn<QStringList>("operations");

    // The names are those of the operations as the probe reports them. Key input is the one kind
    // of action in this table that goes through "runCmd".
    const QStringList pool { "runCmdInThreadPool" };
    QTest::addRow("tag write") << "<TagWriteDetails PointIndex=\"1\" WriteType=\"1\" WriteValue=\"1\"/>" << pool;
    QTest::addRow("write calculation")
        << "<WriteCalculationDetails OffsetPointIndex=\"-1\" OffsetValue=\"2\" Operator=\"0\" PointIndex=\"3\"/>" << pool;
    QTest::addRow("script") << "<ScriptDetails CommandIndex=\"3\"/>" << pool;
    QTest::addRow("open page") << "<OpenPageDetails Text=\"Tank.XPG\"/>" << pool;
    // The pair makes two runs, one on press and one on release. Each run evaluates the condition,
    // so the probe is expected to see two entries.
    QTest::addRow("momentary, press and release") << "<MomentaryDetails PointIndex=\"2\" DownValue=\"1\" UpValue=\"0\"/>"
                                                  << pool + pool;
    QTest::addRow("key input") << "<KeyInputDetails KeyCode=\"F1\"/>" << QStringList { "runCmd" };
}

void tst_XPGLamps::eachActionRunsInItsOperation()
{
    QFETCH(QString, down);
    QFETCH(QStringList, operations);

    LampPage page;
    // The script raises "lamp.step" so that each run leaves a trace, and ends in "true" so that
    // the action is allowed. None of the actions in the table writes "lamp.step", so the trace is
    // the condition's alone. The harness map holds the script, and the destructor deletes it.
    page.commandScripts.insert(4, new Script(QStringLiteral("Probe"),
                                             QStringLiteral("tag.setTag('lamp.step', tag.getTag('lamp.step') + 1); true"),
                                             Script::Command));
    // The constructor handed over the scripts before number 4 was added, so they are handed over
    // again, ahead of parsing the lamp that uses it.
    page.parser->insertCommandScripts(page.commandScripts);
    QCOMPARE(page.parse(lampXml({ { "TouchCondition", "4" } }, down)), QString());
    // Probe and window are declared after the page and so are destroyed before it and its tags.
    LaneProbe probe(*page.tags.getTag(QStringLiteral("lamp.step")));
    PageWindow window(page);
    QVERIFY(window.exposed);

    window.press(*page.lamp());
    // The press has to be recorded before the release is sent. The entries then stand in the order
    // of the touch.
    QTRY_COMPARE(probe.operations().size(), 1);
    window.release(*page.lamp());
    // All scripts have ended before the list is compared, so a run too many would be seen as well
    // as one too few.
    QVERIFY(page.scriptManager.waitForIdle());
    QCOMPARE(probe.operations(), operations);
}

void tst_XPGLamps::gateRefusesTooLowALevel()
{
    LampPage page;
    QCOMPARE(page.parse(lampXml({ { "TouchSecurity", "1" } },
                                QStringLiteral("<TagWriteDetails PointIndex=\"1\" WriteType=\"1\" WriteValue=\"1\"/>"))),
             QString());
    PageWindow window(page);
    QVERIFY(window.exposed);

    // The lamp has a single action, so one refusal is expected for the touch.
    QTest::ignoreMessage(QtWarningMsg, RefusedTouch);
    window.tap(*page.lamp());
    // A script that was started in spite of the refusal would have ended by now, so the tag being
    // off is final.
    QVERIFY(page.scriptManager.waitForIdle());
    QCOMPARE(page.value(QStringLiteral("lamp.cmd")), QVariant(false));

    QVERIFY(page.security.login(QStringLiteral("operator"), QStringLiteral("secret")));
    // The same touch passes once a user of level 1 is logged in, as the level needed is 1. The
    // lamp is not parsed again: the gate asks for the user at the time of the touch.
    window.tap(*page.lamp());
    QTRY_COMPARE(page.value(QStringLiteral("lamp.cmd")), QVariant(true));
}

void tst_XPGLamps::delayTypes_data()
{
    QTest::addColumn<Attributes>("attributes");
    QTest::addColumn<bool>("pressLater");
    QTest::addColumn<bool>("releaseLater");

    // The arguments are in the order "TouchDelay", "TouchType", "DelayTime". A time of "2" is 200
    // ms.
    const auto delay = [](const char* touchDelay, const char* touchType, const char* delayTime) {
        return Attributes{ { "TouchDelay", touchDelay }, { "TouchType", touchType }, { "DelayTime", delayTime } };
    };
    QTest::addRow("no delay") << delay("0", "0", "2") << false << false;
    QTest::addRow("hold") << delay("1", "0", "2") << true << false;
    // The bits may come from either attribute: "TouchType" 1 alone sets the hold bit.
    QTest::addRow("TouchType 1 is a hold too") << delay("0", "1", "2") << true << false;
    QTest::addRow("off delay") << delay("0", "2", "2") << false << true;
    QTest::addRow("hold and off delay") << delay("1", "2", "2") << true << true;
    // An interval of 0 acts at once, although the hold bit is set.
    QTest::addRow("hold of interval 0") << delay("1", "0", "0") << false << false;
    QTest::addRow("off delay of interval 0") << delay("0", "2", "0") << false << false;
    // Both bits are set here (1 + 2), yet a negative interval delays neither press nor release.
    QTest::addRow("negative interval") << delay("1", "2", "-3") << false << false;
    // 4 sets neither of the two delay bits, so the lamp behaves as one without delay.
    QTest::addRow("other bits are ignored") << delay("4", "0", "2") << false << false;
}

// The lamp emits the signals its actions are gated on at once or once the delay is over.
void tst_XPGLamps::delayTypes()
{
    QFETCH(Attributes, attributes);
    QFETCH(bool, pressLater);
    QFETCH(bool, releaseLater);

    LampPage page;
    QCOMPARE(page.parse(lampXml(attributes)), QString());
    Lamp* lamp = page.lamp();
    // The lamp is driven by direct calls, without a window. This leaves its own timing as the only
    // thing under test.
    QSignalSpy pressed(lamp, &GUIObject::pressed);
    QSignalSpy released(lamp, &GUIObject::released);

    lamp->press();
    // The count is read right after the call, before the event loop can run a timer. That tells a
    // signal sent at once from one sent later.
    QCOMPARE(pressed.count(), pressLater ? 0 : 1);
    // The release must wait until the hold is over. An earlier one would end the hold, and no
    // press would follow.
    QTRY_COMPARE(pressed.count(), 1);
    lamp->release();
    QCOMPARE(released.count(), releaseLater ? 0 : 1);
    QTRY_COMPARE(released.count(), 1);
    // The release must not have brought a second press.
    QCOMPARE(pressed.count(), 1);
}

void tst_XPGLamps::heldLampOperatesOnceHeldForTheInterval()
{
    LampPage page;
    // "DelayTime" 3 is a hold of 300 ms. The checks right after the press have to fall within that
    // time.
    QCOMPARE(page.parse(lampXml({ { "TouchDelay", "1" }, { "DelayTime", "3" } }, SetAndJog)), QString());
    PageWindow window(page);
    QVERIFY(window.exposed);

    window.press(*page.lamp());
    // No script is left running here, so the tag being off shows that the press has started
    // nothing yet.
    QCOMPARE(page.settledValue(QStringLiteral("lamp.cmd")), QVariant(false));
    QCOMPARE(page.value(QStringLiteral("lamp.jog")), QVariant(false));
    QTRY_COMPARE(page.value(QStringLiteral("lamp.cmd")), QVariant(true));
    QTRY_COMPARE(page.value(QStringLiteral("lamp.jog")), QVariant(true));
    window.release(*page.lamp());
    QTRY_COMPARE(page.value(QStringLiteral("lamp.jog")), QVariant(false));
}

void tst_XPGLamps::earlyEndCancelsThePressActions_data()
{
    QTest::addColumn<bool>("released"); // else the press is taken from the lamp's touch area

    QTest::addRow("released") << true;
    QTest::addRow("press taken away") << false;
}

void tst_XPGLamps::earlyEndCancelsThePressActions()
{
    QFETCH(bool, released);

    LampPage page;
    QCOMPARE(page.parse(lampXml({ { "TouchDelay", "1" }, { "DelayTime", "5" } }, SetAndJog)), QString());
    // The tag is turned on beforehand so that the release value 0 makes a visible change. If it
    // started off, the check below would pass without any action having run.
    page.write(QStringLiteral("lamp.jog"), true);
    PageWindow window(page);
    QVERIFY(window.exposed);
    Lamp* lamp = page.lamp();
    QSignalSpy pressed(lamp, &GUIObject::pressed);

    window.press(*lamp);
    if (released) {
        window.release(*lamp);
    } else {
        auto* touchArea = lamp->getContentItem()->findChild<QQuickItem*>(QStringLiteral("touchArea"));
        QVERIFY(touchArea);
        // This takes the press from the area without a release event, as happens when another item
        // takes over the touch.
        touchArea->ungrabMouse();
    }
    // The momentary pair ends at its release value all the same.
    QTRY_COMPARE(page.value(QStringLiteral("lamp.jog")), QVariant(false));
    // Waits for the whole interval of 500 ms plus 200 ms to spare. A hold that was not cancelled
    // would have ended by then and shown up in the checks below.
    QTest::qWait(500 + 200);
    QCOMPARE(pressed.count(), 0);
    QCOMPARE(page.settledValue(QStringLiteral("lamp.cmd")), QVariant(false));
    QCOMPARE(page.value(QStringLiteral("lamp.jog")), QVariant(false));
    // In this row the button is still down in the window, so it is let go at the end.
    if (!released)
        window.release(*lamp);
}

void tst_XPGLamps::offDelayRunsTheReleaseActionsLater()
{
    QStringList signalOrder; // outlives the page, whose teardown may still run a pending release
    LampPage page;
    // "TouchType" 2 delays the release alone, by 300 ms.
    QCOMPARE(page.parse(lampXml({ { "TouchType", "2" }, { "DelayTime", "3" } }, SetAndJog)), QString());
    PageWindow window(page);
    QVERIFY(window.exposed);
    Lamp* lamp = page.lamp();
    QObject::connect(lamp, &GUIObject::pressed, [&] { signalOrder << "pressed"; });
    QObject::connect(lamp, &GUIObject::released, [&] { signalOrder << "released"; });

    window.tap(*lamp);
    // The tap includes the release, but only the press has been signalled so far. The check has to
    // come within the 300 ms.
    QCOMPARE(signalOrder, QStringList{ "pressed" });
    QTRY_COMPARE(signalOrder, (QStringList{ "pressed", "released" }));
    QTRY_COMPARE(page.value(QStringLiteral("lamp.cmd")), QVariant(true));
    QTRY_COMPARE(page.value(QStringLiteral("lamp.jog")), QVariant(false));

    // A touch while release actions wait runs them first, at once.
    signalOrder.clear();
    window.tap(*lamp);
    // The second press comes while the first release is still waiting. If that release ran later,
    // its value for "lamp.jog" could fall into the new press and turn the tag off while the lamp
    // is held.
    window.press(*lamp);
    QCOMPARE(signalOrder, (QStringList{ "pressed", "released", "pressed" }));
    window.release(*lamp);
    QTRY_COMPARE(signalOrder, (QStringList{ "pressed", "released", "pressed", "released" }));
    QTRY_COMPARE(page.value(QStringLiteral("lamp.jog")), QVariant(false));
}

void tst_XPGLamps::holdEndingAfterALogoutIsRefused()
{
    LampPage page;
    // The lamp needs level 1 and a hold of 300 ms, which leaves time to log out between touch and
    // action.
    QCOMPARE(page.parse(lampXml({ { "TouchDelay", "1" }, { "DelayTime", "3" }, { "TouchSecurity", "1" } },
                                SetAndJog)),
             QString());
    PageWindow window(page);
    QVERIFY(window.exposed);
    QSignalSpy pressed(page.lamp(), &GUIObject::pressed);
    QVERIFY(page.security.login(QStringLiteral("operator"), QStringLiteral("secret")));

    window.press(*page.lamp());
    // The user was allowed when the touch began and is gone when the hold ends. What counts is the
    // level at the time the actions run.
    page.security.logout();
    // Both actions of the press are refused.
    for (int i = 0; i < 2; ++i)
        QTest::ignoreMessage(QtWarningMsg, RefusedTouch);
    // The lamp still signals the press; it is the actions that are refused.
    QTRY_COMPARE(pressed.count(), 1);
    QCOMPARE(page.settledValue(QStringLiteral("lamp.cmd")), QVariant(false));
    QCOMPARE(page.value(QStringLiteral("lamp.jog")), QVariant(false));
    // The release action of the momentary pair is gated as well.
    QTest::ignoreMessage(QtWarningMsg, RefusedTouch);
    window.release(*page.lamp());
}

void tst_XPGLamps::showDelay_data()
{
    QTest::addColumn<QString>("useDisplayDelay");

    QTest::addRow("shown") << "true";
    QTest::addRow("not shown") << "false";
}

void tst_XPGLamps::showDelay()
{
    QFETCH(QString, useDisplayDelay);
    const bool shown = useDisplayDelay == QLatin1String("true");

    LampPage page;
    // "DelayTime" 10 is a hold of one second, long enough to look at the bar while it grows.
    QCOMPARE(page.parse(lampXml({ { "TouchDelay", "1" }, { "DelayTime", "10" }, { "UseDisplayDelay", useDisplayDelay } })),
             QString());
    PageWindow window(page);
    QVERIFY(window.exposed);
    Lamp* lamp = page.lamp();
    QSignalSpy pressed(lamp, &GUIObject::pressed);
    QQuickItem* bar = lamp->getContentItem()->findChild<QQuickItem*>(QStringLiteral("delayBar"));
    // The bar exists in both rows. When the delay is not to be shown it is hidden, not left out.
    QVERIFY(bar);

    window.press(*lamp);
    if (shown) {
        // A bar along the bottom edge grows with the hold.
        QTRY_VERIFY(lamp->getDelayProgress() > 0);
        // A progress below 1 means the hold is still going on, so the geometry is read while the
        // bar is growing.
        QVERIFY(lamp->getDelayProgress() < 1);
        QVERIFY(bar->isVisible());
        QCOMPARE(bar->y() + bar->height(), qreal(lamp->getHeight()));
        QVERIFY(bar->width() > 0);
    } else {
        // 100 ms are a tenth of the hold, time enough for a bar to turn up if it were wrongly
        // shown.
        QTest::qWait(100);
        QCOMPARE(lamp->getDelayProgress(), qreal(0));
        QVERIFY(!bar->isVisible());
    }
    // Proves that the checks above took place during the hold and not after it.
    QCOMPARE(pressed.count(), 0);
    QTRY_COMPARE(pressed.count(), 1);
    // Done: nothing more is shown.
    QCOMPARE(lamp->getDelayProgress(), qreal(0));
    QVERIFY(!bar->isVisible());
    window.release(*lamp);

    // A release ends the bar with the hold.
    window.press(*lamp);
    if (shown)
        QTRY_VERIFY(bar->isVisible());
    window.release(*lamp);
    QCOMPARE(lamp->getDelayProgress(), qreal(0));
    QVERIFY(!bar->isVisible());
    // Still the one signal from the first touch: the second was released before its hold was over.
    QCOMPARE(pressed.count(), 1);
}

void tst_XPGLamps::looksOfEachState()
{
    LampPage page;
    // Two library bitmaps: a red and a green square on magenta, which is made transparent.
    QList<ImageProperties*> images;
    for (const QColor& colour : { QColor(Qt::red), QColor(Qt::green) }) {
        // The bitmap has the default size of the lamp, 80 by 40, so its pixels can be looked up on
        // the page one to one.
        QImage bitmap(80, 40, QImage::Format_RGB32);
        bitmap.fill(Qt::magenta);
        // The coloured part leaves a magenta border five pixels wide on all sides.
        for (int y = 5; y < 35; ++y)
            for (int x = 5; x < 75; ++x)
                bitmap.setPixelColor(x, y, colour);
        // The list grows at the end of each round, so the images are numbered 0 for red and 1 for
        // green, both in the file name and in the library.
        const QString name = QStringLiteral("lamp%1.bmp").arg(images.size());
        QVERIFY(bitmap.save(page.dir.filePath(name)));
        auto* image = new ImageProperties(page.root); // the library's, lent to the lamps
        image->setRemoveColor(Qt::magenta);
        image->setAbsoluteImagePath(page.dir.filePath(name));
        image->setRelativeImagePath(name);
        image->setHasTransparentBackground(true);
        // The pixmap is made last, after the path, the remove colour and the transparency have
        // been set.
        image->createPixmap();
        page.lampImages.insert(images.size(), image);
        images.append(image);
    }
    // State 0 shows image 0 and state 1 image 1, so the colour on the page tells the state.
    const QString statuses = QStringLiteral("<Status index=\"0\" value=\"0\"/><Status index=\"1\" value=\"1\"/>");
    QCOMPARE(page.parse(lampXml({}, QString(), QString(), statuses)), QString());
    page.attachSubscriptions();

    // The last round goes back to off, which shows that the picture changes in both directions.
    for (bool on : { false, true, false }) {
        page.write(QStringLiteral("lamp.cmd"), on);
        const QImage screen = page.grabPage(QSize(400, 300));
        // The lamp's corner is at (10, 20). Ten pixels further in lies the coloured part, which
        // starts at five; the point one pixel in, checked below, lies in the border.
        QCOMPARE(screen.pixelColor(10 + 10, 20 + 10), on ? QColor(Qt::green) : QColor(Qt::red));
        // The remove colour shows the page through.
        QCOMPARE(screen.pixelColor(10 + 1, 20 + 1), QColor(Qt::white));
    }
}

void tst_XPGLamps::missingAttributeStopsThePage()
{
    LampPage page;
    // The element stops short of the font flags, size and standing. The error names "FontWeight",
    // although other attributes are absent as well.
    const QString text = QStringLiteral("<TextObject index=\"0\" StringData=\"Off\" FontColor=\"#000000\" "
                                        "FontName=\"Sans\" StringGroupNo=\"-1\" StringIndex=\"-1\"/>");
    // The first lamp is complete and the second carries the faulty text. The error gives the page,
    // the element and the attribute.
    QCOMPARE(page.parse(lampXml({}) + lampXml({}, QString(), QString(), QString(), text)),
             QStringLiteral("Lamps:TextObject:FontWeight is NULL"));
    // The lamps made so far stay.
    QCOMPARE(page.lamps().size(), 2);
}

// The test class has Q_OBJECT and is defined in this source file, not in a header, so the moc file
// has to be included at the end for its slots to be found.
QTEST_MAIN(tst_XPGLamps)
#include "tst_xpglamps.moc"
