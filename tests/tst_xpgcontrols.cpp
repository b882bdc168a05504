// Controls of a page: what each animation control subscribes and how, the actions of the
// touch controls, key codes, data input objects, and the page worked in a real window:
// touches run scripts and write tags behind the security gate, keypads and keyboards enter
// values, and tag values move, size, colour and hide objects on screen.

#include "LaneProbe.h"
#include "PageWindow.h"
#include "XPGTestHarness.h"

#include "gui/input/AbstractKeyboard.h"
#include "gui/DynamicTag.h"
#include "gui/input/GUIConstantValueAction.h"
#include "gui/input/GUIScriptAction.h"
#include "gui/input/KeyPress.h"
#include "gui/input/Keyboard.h"
#include "gui/input/Keypad.h"
#include "gui/input/TextInput.h"
#include "security/SecurityManager.h"
#include "security/SecurityUser.h"
#include "strings/StringTable.h"
#include "subscriptions/BlinkSubscription.h"
#include "subscriptions/ColorChangeSubscription.h"
#include "subscriptions/MoveSubscription.h"
#include "subscriptions/RotateSubscription.h"
#include "subscriptions/SizeSubscription.h"
#include "subscriptions/StringTableRowSubscription.h"
#include "subscriptions/VisibleSubscription.h"
#include "tags/AnalogTag.h"
#include "tags/DigitalTag.h"
#include "tags/StringTag.h"
#include "tags/TagDataType.h"
#include "tags/TagManager.h"

#include <QFile>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QTemporaryDir>

using namespace orvan;

namespace {

// A page "Operate" with object 2 a tag value display, object 3 a string value display, then
// object 1, a rectangle at page (200, 100) sized 100 x 50 holding the given controls (inside a
// group at (150, 50) when asked), then any further objects. Tags: 1 tank.level (Float), 2 pump.run (Bit),
// 3 recipe.name (String), 4 lang (Signed integer 16).
QString writeControlPage(const QTemporaryDir& dir, const QString& controls, bool inGroup = false,
                         const QString& extraObjects = QString(), const QSize& pageSize = QSize(400, 300))
{
    // The rectangle takes the controls at its end. Its edges and its two colours, #2060c0 and
    // #000000, are the source of many expected numbers and base colours below.
    const QString rectangle = QStringLiteral(
        "<ObjectBase index=\"1\" ObjectX1=\"200\" ObjectY1=\"100\" ObjectX2=\"300\" ObjectY2=\"150\" ObjectText=\"Tank\">"
        "<RectDetails PenColor=\"#000000\" BackgroundColor=\"#2060c0\" BackgroundMode=\"fill\" PenType=\"0\" "
        "PenWidth=\"1\"/>%1</ObjectBase>").arg(controls);
    // Inside the group the rectangle keeps its page coordinates; they are not counted from the
    // group's corner.
    const QString first = inGroup
        ? QStringLiteral("<ObjectBase index=\"9\" ObjectX1=\"150\" ObjectY1=\"50\" ObjectX2=\"400\" ObjectY2=\"300\" "
                         "ObjectText=\"Group\"><GroupDetails>%1</GroupDetails></ObjectBase>").arg(rectangle)
        : rectangle;
    // Text attributes shared by objects 2 and 3, which both displays need to be built.
    const QString text = QStringLiteral(
        "FontName=\"Sans\" Italic=\"false\" Underline=\"false\" Weight=\"4\" FontSize=\"12\" Format=\"5\" "
        "FontColor=\"#000000\" BackgroundColor=\"#ffffff\" BackgroundMode=\"fill\"");
    // The three texts go in with one arg() call, which fills %1 to %3 in a single pass; the page
    // size then fills %4 and %5. Objects 2 and 3 stand before the rectangle, and the tags are
    // numbered 1 to 4 as the PointIndex of the controls expects.
    const QString page = QStringLiteral(
        "<ZolmetPageFile><FileInformation FileName=\"Operate\" X1=\"0\" Y1=\"0\" X2=\"%4\" Y2=\"%5\" "
        "PageType=\"Base\" PageColor=\"#ffffff\" OpenCommandIndex=\"-1\" CloseCommandIndex=\"-1\" Level=\"0\"/>"
        "<NumberOfObjectBase>"
        "<ObjectBase index=\"2\" ObjectX1=\"10\" ObjectY1=\"10\" ObjectX2=\"110\" ObjectY2=\"40\" ObjectText=\"Level\">"
        "<TagValueObjectDetails ObjectText=\"----\" %2/></ObjectBase>"
        "<ObjectBase index=\"3\" ObjectX1=\"10\" ObjectY1=\"50\" ObjectX2=\"110\" ObjectY2=\"80\" ObjectText=\"State\">"
        "<StringValueObjectDetails ObjectText=\"Idle\" %2/></ObjectBase>%1%3"
        "</NumberOfObjectBase><NumberOfFullTagInfo value=\"4\">"
        "<TagInfo index=\"1\" TagName=\"Tank.Level\" DataType=\"Float\"/>"
        "<TagInfo index=\"2\" TagName=\"Pump.Run\" DataType=\"Bit\"/>"
        "<TagInfo index=\"3\" TagName=\"Recipe.Name\" DataType=\"String\"/>"
        "<TagInfo index=\"4\" TagName=\"Lang\" DataType=\"Signed integer 16\"/>"
        "</NumberOfFullTagInfo><NumberOfRearTagInfo/></ZolmetPageFile>")
                             .arg(first, text, extraObjects)
                             .arg(pageSize.width())
                             .arg(pageSize.height());
    // One fixed name in the test's own directory: writing a second page replaces the first.
    const QString path = dir.filePath(QStringLiteral("Operate.XPG.xml"));
    QFile file(path);
    // An empty path tells the caller that no page was written.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return QString();
    // Without an XML declaration a reader takes the file as UTF-8, which is what is written here.
    file.write(page.toUtf8());
    return path;
}

// Wraps the details of one control. By default it targets the rectangle, object 1, with condition
// -1 for none and level 0, which needs no login. The details go in last, so that the earlier arg()
// calls do not fill a place marker inside them.
QString control(const QString& type, const QString& details, int objectIndex = 1, int conditionId = -1,
                int level = 0)
{
    return QStringLiteral("<ControlBase index=\"0\" ControlObjectIndex=\"%1\" ControlType=\"%2\" "
                          "ControlConditionID=\"%3\" ControlLevel=\"%4\">%5</ControlBase>")
        .arg(objectIndex).arg(type).arg(conditionId).arg(level).arg(details);
}

// The setting is a property of the application and outlives the page. Callers take it back before
// their first QCOMPARE, because a failing comparison leaves the slot at once and would leave
// validation off for the slots after it.
void setSkipValidation(bool skip)
{
    QCoreApplication::instance()->setProperty("skip-validation", skip);
}

// Common part of the move, size and rotate lines: the tag values at the two ends of the animation.
QString range(const RangeSubscription& s)
{
    return QStringLiteral(" %1..%2").arg(s.getMinimum()).arg(s.getMaximum());
}

// One line per subscription with what the controls set on it.
QString describe(const Subscription* subscription)
{
    // Every line starts with the class name without its namespace and the tag name. A class that
    // has no branch below shows nothing more than this and its object, such as "GUISubscription
    // tank.level on tank".
    QString text = QString::fromLatin1(subscription->metaObject()->className()).remove(QStringLiteral("orvan::"))
        + QLatin1Char(' ') + subscription->getTagName();
    // One branch per kind of subscription. The vertical and the horizontal size subscription share
    // the branch of their base class; the class name at the start of the line tells them apart.
    if (auto* move = qobject_cast<const MoveSubscription*>(subscription))
        text += range(*move) + QStringLiteral(" distance %1 axis %2 base %3")
                                   .arg(move->getDistance()).arg(move->getMinAxis()).arg(move->getBasePosition());
    else if (auto* size = qobject_cast<const SizeSubscription*>(subscription))
        text += range(*size) + QStringLiteral(" size %1 axis %2 base %3")
                                   .arg(size->getMaxSize()).arg(size->getMinAxis()).arg(size->getBasePosition());
    else if (auto* rotate = qobject_cast<const RotateSubscription*>(subscription))
        text += range(*rotate) + QStringLiteral(" centre %1,%2 angle %3 direction %4")
                                     .arg(rotate->getCenterX()).arg(rotate->getCenterY())
                                     .arg(rotate->getMaxAngle()).arg(rotate->getDirection());
    else if (auto* blink = qobject_cast<const BlinkSubscription*>(subscription))
        text += blink->getBlinkCondition() ? QStringLiteral(" while on") : QStringLiteral(" while off");
    else if (auto* visible = qobject_cast<const VisibleSubscription*>(subscription))
        text += visible->getVisibleCondition() ? QStringLiteral(" while on") : QStringLiteral(" while off");
    else if (auto* color = qobject_cast<const ColorChangeSubscription*>(subscription)) {
        // The base colours are those the object had before any step applied, background first,
        // then pen.
        text += QStringLiteral(" base %1/%2").arg(color->getBaseBackgroundColor().name(), color->getBasePenColor().name());
        // Kept in a const local, so the loop walks a list that stays alive and is not copied.
        const auto steps = color->getColorSteps();
        for (const auto& step : steps)
            text += QStringLiteral(" %1:%2/%3").arg(step.compareValue.toDouble()).arg(step.background.name(), step.pen.name());
    } else if (auto* row = qobject_cast<const StringTableRowSubscription*>(subscription))
        text += QStringLiteral(" group %1").arg(row->getGroupIndex());
    else if (auto* column = qobject_cast<const StringTableColumnSubscription*>(subscription))
        text += column->getRowSubscription() ? QStringLiteral(" for a row") : QStringLiteral(" alone");
    // Stands outside the chain because it applies to several of the classes above. A subscription
    // without an object, such as the one for the language column, gets no such ending.
    if (auto* gui = qobject_cast<const GUISubscription*>(subscription)) {
        GUIObject* object = gui->getGUIObject();
        if (object && !object->getName().isEmpty())
            text += QStringLiteral(" on ") + object->getName();
    }
    return text;
}

// The page's tags with the types of its tag list, run by a script manager.
class Plant
{
public:
    // Creates the four tags of the page's list with matching types and a fifth for the scripts.
    // The names are in lower case, while the page file spells them "Tank.Level" and so on.
    Plant()
    {
        // The text tag starts with an empty string, which is still a variant of type string and
        // not an invalid one.
        QVariant zero(0.0), off(false), empty { QString() }, english(0);
        QList<Tag*> list;
        list << new AnalogTag(QStringLiteral("tank.level"), TagDataType::Float, zero, false, QString(), 0, 100, false,
                              false, 1, 0);
        list << new DigitalTag(QStringLiteral("pump.run"), TagDataType::Bool, off, false, QString());
        list << new StringTag(QStringLiteral("recipe.name"), TagDataType::String, empty, false, QString(), 0);
        list << new AnalogTag(QStringLiteral("lang"), TagDataType::Int16, english, false, QString(), 0, 0, false,
                              false, 1, 0);
        // Not in the page's tag list, so no control reaches it. Scripts write it, and the tests
        // read from it whether a script ran and what it saw.
        list << new AnalogTag(QStringLiteral("copy"), TagDataType::Float, zero, false, QString(), 0, 0, false, false,
                              1, 0);
        tags.init(list);
    }

    // The name must be one of the five above; an unknown one gives a null tag, which is used
    // without a check.
    QVariant value(const QString& name) const { return tags.getTag(name)->getValue(); }

    TagManager tags;
};

// A page parsed from a control page, its subscriptions attached to the plant's tags.
class OperatedPage : public XPGTestHarness
{
public:
    // Sets up what the parser refers to while it reads a page: users, strings, scripts and the
    // language tag. All of it has to be in place before parse().
    OperatedPage()
    {
        // The scripts read and write tags by name, so the manager needs the plant's tags before
        // the first one runs.
        scriptManager.setTagManager(&plant.tags);
        // The one user has level 1. Until somebody logs in the current level is 0, which the test
        // of the gate relies on.
        security.registerUser(new SecurityUser(QStringLiteral("operator"), QStringLiteral("secret"), 1));
        parser->setSecurityManager(&security);
        // Group 1 has two languages and group 2 a single column, which decides whether a string
        // control also listens to the language tag. In insertString() the text is followed by
        // group, row and language, so "Füllen" is row 1 in language 1.
        stringTable.createStringGroup(1, false);
        stringTable.insertString(QStringLiteral("Idle"), 1, 0, 0);
        stringTable.insertString(QStringLiteral("Filling"), 1, 1, 0);
        stringTable.insertString(QStringLiteral("Füllen"), 1, 1, 1);
        stringTable.createStringGroup(2, true);
        // The usual command script. It copies the level to "copy", so a test can see that it ran
        // and which level it found.
        commandScripts.insert(2, new Script(QStringLiteral("Copy"),
                                            QStringLiteral("tag.setTag('copy', tag.getTag('tank.level'));"),
                                            Script::Command));
        // The tags a script is said to use become plain subscriptions of a page that runs it. This
        // list has three tags although the text above reads one, so the expected lines show all
        // three.
        commandScripts[2]->insertUsedTag({ QStringLiteral("tank.level"), QStringLiteral("pump.run"),
                                         QStringLiteral("recipe.name") });
        // Used as a condition and as an interlock: true while the pump is on.
        commandScripts.insert(3, new Script(QStringLiteral("Allowed"), QStringLiteral("tag.getTag('pump.run') == true"),
                                            Script::Command));
        // A script added to the map later has to be handed over again, as
        // eachControlRunsInItsOperation() does.
        parser->insertCommandScripts(commandScripts);
        // With this name set, a string control on group 1 gets a second subscription, for the
        // language.
        parser->setMultiLanguageSelectorTagName(QStringLiteral("lang"));
    }

    // A script may still be running when a test ends, even when it ends early. Waiting first keeps
    // the scripts and the plant's tags alive until the last run is over.
    ~OperatedPage()
    {
        scriptManager.waitForIdle();
        qDeleteAll(commandScripts);
    }

    // Returns the parser's error, empty for a page that was built. The page size is read here, so
    // a test that wants another size sets it before.
    QString parse(const QString& controls, bool inGroup = false, const QString& extraObjects = QString())
    {
        path = writeControlPage(dir, controls, inGroup, extraObjects, pageSize);
        return parseErrorAt(path);
    }

    // Joins the page to the plant by tag name; a name without a tag is passed over. Each attached
    // subscription gets the tag's current value at once. A test that leaves this out has a page
    // that can write tags but does not follow them.
    void attachSubscriptions()
    {
        for (Subscription* subscription : qAsConst(parser->getSubscriptions())) {
            if (Tag* tag = plant.tags.getTag(subscription->getTagName()))
                tag->addSubscription(*subscription);
        }
    }

    // Writes a tag as a script would and lets the per-frame update apply it.
    void write(const QString& tagName, const QVariant& value)
    {
        // The write reaches the subscriptions, but the objects change only when the manager
        // applies the values. Without the second call a test would look at the old picture.
        plant.tags.getTag(tagName)->setValue(value);
        subscriptionManager.updateSubscriptions();
    }

    // One line per subscription in the order of the parser, joined by bars; a page without any
    // gives an empty string.
    QString describeSubscriptions() const
    {
        QStringList lines;
        for (const Subscription* subscription : qAsConst(parser->getSubscriptions()))
            lines << describe(subscription);
        return lines.join(QStringLiteral(" | "));
    }

    QTemporaryDir dir;
    QString path;
    // The same as the default of writeControlPage(), and the size of the picture that the last
    // test grabs.
    QSize pageSize { 400, 300 };
    Plant plant;
    SecurityManager security;
};

// One entry per action: the script, then its argument, write type and condition where there are
// any. The order is that of the children, so a momentary shows its press before its release.
QString actionsOf(const GUIObject& object)
{
    QStringList lines;
    // Direct children only, so the actions of an object nested in this one are not counted as its
    // own.
    const auto actions = object.findChildren<GUIScriptAction*>(QString(), Qt::FindDirectChildrenOnly);
    for (const GUIScriptAction* action : actions) {
        QString line = action->getScript();
        if (action->getArgument().isValid())
            line += QStringLiteral(" with ") + action->getArgument().toString();
        // Only constant writes have a type; other actions leave this part out.
        if (auto* write = qobject_cast<const GUIConstantValueAction*>(action))
            line += QStringLiteral(" type %1").arg(int(write->getType()));
        if (!action->getCondition().isEmpty())
            line += QStringLiteral(" if ") + action->getCondition();
        lines << line;
    }
    return lines.join(QStringLiteral(" | "));
}

} // namespace

// No page is kept between slots: each slot that needs one builds its own, with fresh tags, scripts
// and users. What does outlive a slot is the skip-validation property and the message list of
// MessageLog, so the slot that touches them has to put them back.
class tst_XPGControls : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void animationControls_data();
    void animationControls();
    void blinkPeriods_data();
    void blinkPeriods();
    void skippedControlsWarn_data();
    void skippedControlsWarn();
    void colorStepWithoutAttributeStopsThePage();
    void commentWhereAnElementIsExpectedStopsThePage();
    void touchControls_data();
    void touchControls();
    void keyCodes_data();
    void keyCodes();
    void entryDialogs();
    void inputObject_data();
    void inputObject();

    void touchesRunScriptsAndWriteTags();
    void eachControlRunsInItsOperation_data();
    void eachControlRunsInItsOperation();
    void gateRefusesTooLowALevel();
    void momentaryReturnsOnReleaseAndCancel();
    void keypadEntryWithinAndOutsideLimits();
    void keyboardEntryKeepsQuotes();
    void secondKeypadClosesTheFirst();
    void inputWritesBeforeItsCommandScript();
    void inputCommandWaitsForItsInterlock();
    void keypadAtAnOperatorsPace_data();
    void keypadAtAnOperatorsPace();
    void entryDialogStaysInsideTheWindowAboveThePage_data();
    void entryDialogStaysInsideTheWindowAboveThePage();
    void dataInputWritesWhatIsTyped_data();
    void dataInputWritesWhatIsTyped();
    void passwordEntryNeverLogged();
    void keyInputTypesIntoTheFocusedField();
    void tagValuesDriveThePage();
};

// Qt Quick chooses its renderer when the first window starts, so this must come before any page is
// shown. The software renderer needs no graphics hardware to draw the pages whose pixels are
// compared.
void tst_XPGControls::initTestCase()
{
    qputenv("QT_QUICK_BACKEND", "software");
}

// The expected column is the text of describe(). Behind most numbers is the rectangle: left 200,
// top 100, width 100, height 50.
void tst_XPGControls::animationControls_data()
{
    QTest::addColumn<QString>("controls");
    QTest::addColumn<bool>("inGroup");
    QTest::addColumn<QString>("expected");

    // Builds a move with the axis letter in the attribute names, so "Y" gives StartY and EndY. The
    // start and end are page coordinates; the start value is 0.
    const auto move = [](const QString& type, const QString& axis, int start, int end, const QString& endValue) {
        return control(type, QStringLiteral("<%1Details PointIndex=\"1\" EndValue=\"%2\" StartValue=\"0\" End%3=\"%4\" "
                                            "Start%3=\"%5\"/>")
                                 .arg(type, endValue, axis).arg(end).arg(start));
    };
    // The size controls carry no lengths of their own, just the value range and the side that
    // stays in place.
    const auto size = [](const QString& type, const QString& base) {
        return control(type, QStringLiteral("<%1Details PointIndex=\"1\" MaxVal=\"100\" MinVal=\"0\" Base=\"%2\"/>")
                                 .arg(type, base));
    };
    // The centre is given in page coordinates, 250 and 150, and is expected relative to the
    // object: 250 - 200 = 50 and 150 - 100 = 50.
    const auto rotate = [](const QString& direction) {
        return control(QStringLiteral("Rotate"),
                       QStringLiteral("<RotateDetails PointIndex=\"1\" MinVal=\"0\" MaxVal=\"50\" CenterX=\"250\" "
                                      "CenterY=\"150\" Angle=\"90\" Direction=\"%1\"/>").arg(direction));
    };

    QTest::addRow("animation trigger") << control(QStringLiteral("AnimationControl"),
                                                  QStringLiteral("<AnimationControlDetails PointIndex=\"1\"/>"))
                                       << false << "GUISubscription tank.level on tank";
    // From 300 up to 100 is a distance of 200 without a sign; the direction is in the base, 1 for
    // up and 0 for down in the next row.
    QTest::addRow("move up") << move(QStringLiteral("MoveVertical"), QStringLiteral("Y"), 300, 100, QStringLiteral("100"))
                             << false << "MoveSubscription tank.level 0..100 distance 200 axis 100 base 1 on tank";
    QTest::addRow("move down") << move(QStringLiteral("MoveVertical"), QStringLiteral("Y"), 100, 300, QStringLiteral("100"))
                               << false << "MoveSubscription tank.level 0..100 distance 200 axis 100 base 0 on tank";
    // The axis is the left edge of the rectangle, 200, and not the start of the path, 100. The end
    // value 100.5 keeps its fraction.
    QTest::addRow("move right") << move(QStringLiteral("MoveHorizontal"), QStringLiteral("X"), 100, 300,
                                        QStringLiteral("100.5"))
                                << false << "MoveSubscription tank.level 0..100.5 distance 200 axis 200 base 2 on tank";
    // Start and end are equal: the distance is 0, and the base is 3 where a move to the right has
    // 2.
    QTest::addRow("move of zero length") << move(QStringLiteral("MoveHorizontal"), QStringLiteral("X"), 50, 50,
                                                 QStringLiteral("100"))
                                         << false << "MoveSubscription tank.level 0..100 distance 0 axis 200 base 3 on tank";
    // The full size is the object's own height, 50 from 100 to 150, and the axis is its top edge.
    QTest::addRow("size from the centre") << size(QStringLiteral("SizeVertical"), QStringLiteral("CENTER")) << false
                                          << "VerticalSizeSubscription tank.level 0..100 size 50 axis 100 base 4 on tank";
    QTest::addRow("size from the bottom") << size(QStringLiteral("SizeVertical"), QStringLiteral("BOTTOM")) << false
                                          << "VerticalSizeSubscription tank.level 0..100 size 50 axis 100 base 1 on tank";
    QTest::addRow("size from the top") << size(QStringLiteral("SizeVertical"), QStringLiteral("TOP")) << false
                                       << "VerticalSizeSubscription tank.level 0..100 size 50 axis 100 base 0 on tank";
    // Horizontally the size is the width of 100 and the axis the left edge at 200.
    QTest::addRow("size from the left") << size(QStringLiteral("SizeHorizontal"), QStringLiteral("LEFT")) << false
                                        << "HorizontalSizeSubscription tank.level 0..100 size 100 axis 200 base 2 on tank";
    // The side is recognised in lower case too.
    QTest::addRow("size from the right") << size(QStringLiteral("SizeHorizontal"), QStringLiteral("right")) << false
                                         << "HorizontalSizeSubscription tank.level 0..100 size 100 axis 200 base 3 on tank";
    // Condition 0 means while the tag is on and 1 while it is off, which is easy to read the wrong
    // way round. The same holds for the show control below. The period is not part of the line;
    // blinkPeriods() checks it.
    QTest::addRow("blink while on") << control(QStringLiteral("Blink"),
                                               QStringLiteral("<BlinkDetails PointIndex=\"2\" Condition=\"0\" Period=\"5\"/>"))
                                    << false << "BlinkSubscription pump.run while on on tank";
    QTest::addRow("blink while off") << control(QStringLiteral("Blink"),
                                                QStringLiteral("<BlinkDetails PointIndex=\"2\" Condition=\"1\" Period=\"5\"/>"))
                                     << false << "BlinkSubscription pump.run while off on tank";
    // "Clockwise" gives direction 0; the other way round gives 1.
    QTest::addRow("rotate, Clockwise") << rotate(QStringLiteral("Clockwise")) << false
                                       << "RotateSubscription tank.level 0..50 centre 50,50 angle 90 direction 0 on tank";
    // The group's corner is at 150 and 50, so inside it the rectangle lies at 50 and 50. Taking
    // that position from the centre would give 200 and 100; the expected 50 and 50 shows that the
    // page position is used.
    QTest::addRow("rotate in a group") << rotate(QStringLiteral("anticlockwise")) << true
                                       << "RotateSubscription tank.level 0..50 centre 50,50 angle 90 direction 1 on tank";
    QTest::addRow("show while on") << control(QStringLiteral("Show"), QStringLiteral("<ShowDetails PointIndex=\"2\" Condition=\"0\"/>"))
                                   << false << "VisibleSubscription pump.run while on on tank";
    QTest::addRow("show while off") << control(QStringLiteral("Show"), QStringLiteral("<ShowDetails PointIndex=\"2\" Condition=\"1\"/>"))
                                    << false << "VisibleSubscription pump.run while off on tank";
    // Base colours come from the rectangle, then the steps follow in the order of the file. The
    // second limit has a fraction to show that it is not read as a whole number.
    QTest::addRow("colour steps") << control(QStringLiteral("Color"),
                                             QStringLiteral("<ColorDetails PointIndex=\"1\">"
                                                            "<PenData index=\"0\" BackColor=\"#00ff00\" PenColor=\"#000000\" CmpValue=\"10\"/>"
                                                            "<PenData index=\"1\" BackColor=\"#ff0000\" PenColor=\"#ffff00\" CmpValue=\"90.5\"/>"
                                                            "</ColorDetails>"))
                                  << false
                                  << "ColorChangeSubscription tank.level base #2060c0/#000000 10:#00ff00/#000000 "
                                     "90.5:#ff0000/#ffff00 on tank";
    // A colour control without steps is still built and holds nothing but the base colours.
    QTest::addRow("colour without steps") << control(QStringLiteral("Color"), QStringLiteral("<ColorDetails PointIndex=\"1\"/>"))
                                          << false << "ColorChangeSubscription tank.level base #2060c0/#000000 on tank";
    // Aimed at object 2, the tag value display. Object names are the lower-case form of the text
    // in the page, so "Level" is expected as "level".
    QTest::addRow("tag value") << control(QStringLiteral("TagValueControl"),
                                          QStringLiteral("<TagValueControlDetails PointIndex=\"1\" FullLength=\"6\" FloatLength=\"2\" "
                                                         "HexaForm=\"false\" ZeroPrefix=\"true\" ShowThousandsSeparator=\"false\"/>"), 2)
                               << false << "GUISubscription tank.level on level";
    // Group 1 has languages, so the control makes two subscriptions: the tag selects the row, and
    // the language tag selects the column for that row.
    QTest::addRow("string value, two languages")
        << control(QStringLiteral("StringValueControl"), QStringLiteral("<StringValueControlDetails PointIndex=\"1\" GroupNo=\"1\"/>"), 3)
        << false << "StringTableRowSubscription tank.level group 1 on state | StringTableColumnSubscription lang for a row";
    // Group 2 has a single column, so there is nothing for the language tag to select.
    QTest::addRow("string value, one column")
        << control(QStringLiteral("StringValueControl"), QStringLiteral("<StringValueControlDetails PointIndex=\"1\" GroupNo=\"2\"/>"), 3)
        << false << "StringTableRowSubscription tank.level group 2 on state";
    // Skipped silently before the rest of the details is read, so missing attributes don't matter.
    QTest::addRow("no such object") << control(QStringLiteral("MoveVertical"), QStringLiteral("<MoveVerticalDetails PointIndex=\"1\"/>"), 42)
                                    << false << "";
    // The page lists tags 1 to 4, so index 7 names none.
    QTest::addRow("no such tag") << control(QStringLiteral("Rotate"), QStringLiteral("<RotateDetails PointIndex=\"7\"/>"))
                                 << false << "";
    // A kind the parser does not build is passed over as well, and the page is still read.
    QTest::addRow("unknown kind") << control(QStringLiteral("InputData"), QStringLiteral("<InputDataControlDetails PointIdx=\"1\"/>"))
                                  << false << "";
}

void tst_XPGControls::animationControls()
{
    QFETCH(QString, controls);
    QFETCH(bool, inGroup);
    QFETCH(QString, expected);

    // The conversions of the parser, also for texts the schema would refuse.
    setSkipValidation(true);
    OperatedPage page;
    const QString error = page.parse(controls, inGroup);
    setSkipValidation(false);
    // Holds for the skipped rows too: leaving out such a control is not an error of the page.
    QCOMPARE(error, QString());
    QCOMPARE(page.describeSubscriptions(), expected);
}

// The period is in tenths of a second in the file and in milliseconds on the object.
void tst_XPGControls::blinkPeriods_data()
{
    QTest::addColumn<QString>("period");
    QTest::addColumn<int>("milliseconds");
    QTest::addRow("tenths of a second") << "5" << 500;
    QTest::addRow("one tenth") << "1" << 100;
    // A period of 0 or less is raised to the minimum.
    QTest::addRow("zero blinks once a frame") << "0" << int(GUIObject::MinimumBlinkPeriod);
    QTest::addRow("negative blinks once a frame") << "-3" << int(GUIObject::MinimumBlinkPeriod);
    // Times 100 this no longer fits an int, so the largest int is expected instead of a wrapped
    // number.
    QTest::addRow("clamped, not wrapped") << "2147483647" << std::numeric_limits<int>::max();
}

void tst_XPGControls::blinkPeriods()
{
    QFETCH(QString, period);
    QFETCH(int, milliseconds);

    setSkipValidation(true);
    OperatedPage page;
    const QString error = page.parse(control(
        QStringLiteral("Blink"),
        QStringLiteral("<BlinkDetails PointIndex=\"2\" Condition=\"0\" Period=\"%1\"/>").arg(period)));
    setSkipValidation(false);
    QCOMPARE(error, QString());
    GUIObject* tank = page.object(1);
    QVERIFY(tank);
    // The period is kept on the object, not on the blink subscription, so the object is asked.
    QCOMPARE(tank->getBlinkPeriod(), milliseconds);
}

// These controls name an object or group that does not suit them. Unlike a missing object or tag
// in animationControls_data(), that is reported, with page, object, kind and reason.
void tst_XPGControls::skippedControlsWarn_data()
{
    QTest::addColumn<QString>("controls");
    QTest::addColumn<QString>("warning");

    // Goes to the rectangle, object 1, which has no text to show a value in.
    QTest::addRow("tag value on a rectangle")
        << control(QStringLiteral("TagValueControl"),
                   QStringLiteral("<TagValueControlDetails PointIndex=\"1\" FullLength=\"6\" FloatLength=\"2\" "
                                  "HexaForm=\"false\" ZeroPrefix=\"true\" ShowThousandsSeparator=\"false\"/>"))
        << "Operate : tank : control TagValueControl (the object shows no tag value) cannot be built and is skipped";
    // The strings have groups 1 and 2 only. The object is the right one, number 3.
    QTest::addRow("no such string group")
        << control(QStringLiteral("StringValueControl"), QStringLiteral("<StringValueControlDetails PointIndex=\"1\" GroupNo=\"7\"/>"), 3)
        << "Operate : state : control StringValueControl (no string group 7) cannot be built and is skipped";
}

void tst_XPGControls::skippedControlsWarn()
{
    QFETCH(QString, controls);
    QFETCH(QString, warning);

    // Validation stays on: these controls are well formed and fail just because of what they refer
    // to.
    OperatedPage page;
    // Announced before parsing, since the warning comes while the page is read. A warning that
    // does not come fails the test as well.
    QTest::ignoreMessage(QtWarningMsg, qPrintable(warning));
    // The page itself is built without an error; the control is all that is missing from it.
    QCOMPARE(page.parse(controls), QString());
    QCOMPARE(page.describeSubscriptions(), QString());
}

// Every child of a control is read as an entry, so a comment among them still fails the page,
// now saying so rather than naming an attribute of "#comment".
void tst_XPGControls::commentWhereAnElementIsExpectedStopsThePage()
{
    OperatedPage page;
    const QString steps = control(QStringLiteral("Color"),
                                  QStringLiteral("<ColorDetails PointIndex=\"1\"><!-- the alarm colour -->"
                                                 "<PenData index=\"0\" BackColor=\"#00ff00\" PenColor=\"#000000\" "
                                                 "CmpValue=\"1\"/></ColorDetails>"));
    QCOMPARE(page.parse(steps), QStringLiteral("Operate: an XML comment at line 1 where an element is expected"));
}

// A colour step lacks its CmpValue. Unlike a control with an unknown object or tag, this ends the
// reading of the page.
void tst_XPGControls::colorStepWithoutAttributeStopsThePage()
{
    OperatedPage page;
    const QString steps = control(QStringLiteral("Color"),
                                  QStringLiteral("<ColorDetails PointIndex=\"1\"><PenData index=\"0\" BackColor=\"#00ff00\" "
                                                 "PenColor=\"#000000\"/></ColorDetails>"));
    // The schema would refuse this page before the parser looks at the step; without it the
    // parser's own check is reached.
    setSkipValidation(true);
    const QString error = page.parse(steps);
    setSkipValidation(false);
    // The error names the page, the element and the attribute, in this order.
    QCOMPARE(error, QStringLiteral("Operate:PenData:CmpValue is NULL"));
    // The faulty control leaves no half-built subscription behind.
    QVERIFY(page.parser->getSubscriptions().isEmpty());
}

// The actions column is the text of actionsOf() for object 1, the subscriptions column that of
// describe().
void tst_XPGControls::touchControls_data()
{
    QTest::addColumn<QString>("controls");
    QTest::addColumn<QString>("actions");
    QTest::addColumn<QString>("subscriptions");

    // Command script 2 under condition script 3. The action takes the text of both, and the used
    // tags of the command become plain subscriptions that belong to no object.
    QTest::addRow("script with a condition") << control(QStringLiteral("Script"), QStringLiteral("<ScriptDetails CommandIndex=\"2\"/>"), 1, 3)
                                             << "tag.setTag('copy', tag.getTag('tank.level')); if tag.getTag('pump.run') == true"
                                             << "Subscription tank.level | Subscription pump.run | Subscription recipe.name";
    // Without its command the control has nothing to do, so neither an action nor a subscription
    // is made.
    QTest::addRow("script that does not exist") << control(QStringLiteral("Script"), QStringLiteral("<ScriptDetails CommandIndex=\"8\"/>"))
                                                << "" << "";
    // If just the condition is missing, the action is still built, with no condition.
    QTest::addRow("condition that does not exist") << control(QStringLiteral("Script"), QStringLiteral("<ScriptDetails CommandIndex=\"2\"/>"), 1, 8)
                                                   << "tag.setTag('copy', tag.getTag('tank.level'));"
                                                   << "Subscription tank.level | Subscription pump.run | Subscription recipe.name";
    // The page name is the text up to the first dot in lower case: "Recipe.Page.XPG" opens
    // "recipe".
    QTest::addRow("open page") << control(QStringLiteral("OpenPage"), QStringLiteral("<OpenPageDetails Text=\"Recipe.Page.XPG\"/>"))
                               << "page.openPage('recipe');" << "";
    QTest::addRow("open page without a dot") << control(QStringLiteral("OpenPage"), QStringLiteral("<OpenPageDetails Text=\"Main\"/>"))
                                             << "page.openPage('main');" << "";
    // The name is placed inside a quoted string of the script. Its own quotes are escaped, so the
    // whole of a');evil(' stays a name and does not become a second call.
    QTest::addRow("open page, quote in the name") << control(QStringLiteral("OpenPage"), QStringLiteral("<OpenPageDetails Text=\"a');evil('.XPG\"/>"))
                                                  << "page.openPage('a\\');evil(\\'');" << "";
    QTest::addRow("close page") << control(QStringLiteral("ClosePage"), QStringLiteral("<ClosePageDetails Text=\"Alarm.XPG\"/>"))
                                << "page.closePage('alarm');" << "";
    // The value travels as an argument beside the script and is not pasted into its text, so its
    // quotes and its type need no escaping. The control's WriteType is kept as it is.
    QTest::addRow("tag write") << control(QStringLiteral("TagWrite"), QStringLiteral("<TagWriteDetails PointIndex=\"2\" WriteType=\"1\" WriteValue=\"1\"/>"))
                               << "tag.setTag('pump.run', value); with 1 type 1" << "";
    // Two actions, the down value first and then the up value. The control has no write type, so
    // both get type 4, and the condition applies to both.
    QTest::addRow("momentary, always type 4")
        << control(QStringLiteral("Momentary"), QStringLiteral("<MomentaryDetails PointIndex=\"2\" DownValue=\"1\" UpValue=\"0\"/>"), 1, 3)
        << "tag.setTag('pump.run', value); with 1 type 4 if tag.getTag('pump.run') == true | "
           "tag.setTag('pump.run', value); with 0 type 4 if tag.getTag('pump.run') == true"
        << "";
    // The key name is turned into its code while the page is read: 16777220 is 0x01000004, the
    // Return key of Qt.
    QTest::addRow("key input") << control(QStringLiteral("KeyInput"), QStringLiteral("<KeyInputDetails KeyCode=\"Enter\"/>"))
                               << "keyboard.sendKeyEvent(16777220);" << "";
    // Object 42 is not on the page. The actions are still read from object 1, so the row also
    // shows that the write did not land there.
    QTest::addRow("no object") << control(QStringLiteral("TagWrite"), QStringLiteral("<TagWriteDetails PointIndex=\"2\" WriteType=\"1\" WriteValue=\"1\"/>"), 42)
                               << "" << "";
}

void tst_XPGControls::touchControls()
{
    QFETCH(QString, controls);
    QFETCH(QString, actions);
    QFETCH(QString, subscriptions);

    OperatedPage page;
    // Validation stays on here, so the rows must also satisfy the page schema.
    QCOMPARE(page.parse(controls), QString());
    QCOMPARE(actionsOf(*page.object(1)), actions);
    QCOMPARE(page.describeSubscriptions(), subscriptions);
}

// First the cases that are easy to get wrong, then the whole table. A name that is not in the
// table gives 32, the space key.
void tst_XPGControls::keyCodes_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("code");

    // Qt has separate codes for Return and for Enter; this one, 0x01000004, is Return.
    QTest::addRow("Enter is Return") << "Enter" << 0x01000004;
    // The letter case of a name counts.
    QTest::addRow("enter in lower case is no key") << "enter" << 32;
    // The digit of the number pad and the digit of the main keyboard have the same code, the
    // character itself.
    QTest::addRow("Numpad5") << "Numpad5" << 53;
    QTest::addRow("5") << "5" << 53;
    // The digits are spelled "Numpad" with a small p, the decimal point below "NumPad." with a
    // capital one.
    QTest::addRow("NumPad5 is no key") << "NumPad5" << 32;
    // The sign ÷ with code 247, not the slash with code 47.
    QTest::addRow("division sign") << "/" << 247;
    // Likewise the sign × with code 215, not the asterisk with code 42.
    QTest::addRow("multiplication sign") << "*" << 215;
    QTest::addRow("NumPad.") << "NumPad." << 46;
    QTest::addRow("F12") << "F12" << 0x0100003B;
    QTest::addRow("ESC") << "ESC" << 0x01000000;
    QTest::addRow("Z") << "Z" << 90;
    QTest::addRow("z is no key") << "z" << 32;
    QTest::addRow("Pagedown") << "Pagedown" << 0x01000017;
    QTest::addRow("Clear") << "Clear" << 0x0100000B;

    // Every name of the key table, with the code the key event carries.
    const QList<QPair<const char*, int>> named {
        { "Left", 0x01000012 }, { "Up", 0x01000013 }, { "Right", 0x01000014 }, { "Down", 0x01000015 },
        { "Home", 0x01000010 }, { "Backspace", 0x01000003 }, { "Tab", 0x01000001 }, { "End", 0x01000011 },
        { "Pageup", 0x01000016 }, { "Pagedown", 0x01000017 }, { "Insert", 0x01000006 }, { "Delete", 0x01000007 },
        { "Capslock", 0x01000024 }, { "Enter", 0x01000004 }, { "Space", 0x20 }, { "ESC", 0x01000000 },
        { "PrintScreen", 0x01000009 }, { "ScrollLock", 0x01000026 }, { "Pause", 0x01000008 }, { "/", 0xf7 },
        { "*", 0xd7 }, { "-", 0x2d }, { "+", 0x2b }, { "NumPad.", 0x2e }, { "Clear", 0x0100000b },
    };
    // The prefix keeps these row names apart from the rows above, some of which use the same key.
    for (const auto& key : named)
        QTest::addRow("table: %s", key.first) << key.first << key.second;
    // Digits follow each other from 0x30, so 7 is 0x37 under both spellings.
    for (int digit = 0; digit <= 9; ++digit) {
        QTest::addRow("table: %d", digit) << QString::number(digit) << 0x30 + digit;
        QTest::addRow("table: Numpad%d", digit) << QStringLiteral("Numpad%1").arg(digit) << 0x30 + digit;
    }
    // The code of a capital letter is the letter itself: A is 65 and Z is 90.
    for (char letter = 'A'; letter <= 'Z'; ++letter)
        QTest::addRow("table: %c", letter) << QString(QLatin1Char(letter)) << int(letter);
    // F1 is 0x0100002f + 1 = 0x01000030, and F12 ends at 0x0100003b as in the row above.
    for (int f = 1; f <= 12; ++f)
        QTest::addRow("table: F%d", f) << QStringLiteral("F%1").arg(f) << 0x0100002f + f;
}

void tst_XPGControls::keyCodes()
{
    QFETCH(QString, name);
    QFETCH(int, code);
    // The table needs no page, tags or scripts, so a bare parser is enough.
    LegacyXPGParser parser;
    QCOMPARE(parser.parseKeyCode(name), code);
}

// Three entry controls on one object, so one page shows two valid sizes and one outside the table.
void tst_XPGControls::entryDialogs()
{
    OperatedPage page;
    const QString controls =
        control(QStringLiteral("DataEntry"),
                QStringLiteral("<DataEntryDetails Type=\"0\" Title=\"Level\" Desc=\"0 to 100\" MinVal=\"0\" MaxVal=\"100\" "
                               "XOffset=\"20\" YOffset=\"30\" PointIndex=\"1\" FullLength=\"5\" FloatLength=\"1\" HexaForm=\"false\"/>"))
        + control(QStringLiteral("StringEntry"),
                  QStringLiteral("<StringEntryDetails Type=\"2\" Title=\"Name\" Desc=\"Recipe\" XOffset=\"5\" YOffset=\"6\" PointIndex=\"3\"/>"))
        + control(QStringLiteral("DataEntry"),
                  QStringLiteral("<DataEntryDetails Type=\"3\" Title=\"T\" Desc=\"D\" MinVal=\"0\" MaxVal=\"0\" XOffset=\"0\" "
                                 "YOffset=\"0\" PointIndex=\"1\" FullLength=\"0\" FloatLength=\"0\" HexaForm=\"true\"/>"));
    QCOMPARE(page.parse(controls), QString());

    // Children are listed in the order they were made, which is the order of the controls; the
    // indexes below depend on it.
    const auto dialogs = page.page()->findChildren<AbstractKeyboard*>();
    QCOMPARE(dialogs.size(), 3);
    auto* keypad = qobject_cast<Keypad*>(dialogs.at(0));
    auto* keyboard = qobject_cast<Keyboard*>(dialogs.at(1));
    auto* unsized = qobject_cast<Keypad*>(dialogs.at(2));
    // A failed cast gives null, so this checks the kind of each dialog before it is used.
    QVERIFY(keypad && keyboard && unsized);
    // Type 0 of a keypad is 360 x 300. The keyboard has sizes of its own: its type 2 below is 320
    // x 160.
    QCOMPARE(QSize(keypad->getWidth(), keypad->getHeight()), QSize(360, 300));
    QCOMPARE(QPoint(keypad->getX(), keypad->getY()), QPoint(20, 30));
    QCOMPARE(keypad->getHeader(), QStringLiteral("Level"));
    QCOMPARE(keypad->getSubheader(), QStringLiteral("0 to 100"));
    // The limit is still the text from the file here; it has not been turned into a number.
    QCOMPARE(keypad->getMax(), QVariant(QStringLiteral("100")));
    // FullLength and FloatLength arrive as the total digits and the digits after the point.
    QCOMPARE(keypad->getTextFormatter().getTotalDigitNum(), 5);
    QCOMPARE(keypad->getTextFormatter().getDecimalDigitNum(), 1);
    QCOMPARE(QSize(keyboard->getWidth(), keyboard->getHeight()), QSize(320, 160));
    QCOMPARE(keyboard->getHeader(), QStringLiteral("Name"));
    // A "Type" outside the table keeps the size the keypad was made with.
    QCOMPARE(QSize(unsized->getWidth(), unsized->getHeight()), QSize(0, 0));
    // HexaForm is read although the type of this keypad is unknown.
    QVERIFY(unsized->getTextFormatter().getShowHexadecimal());
    // Each opens with its tag's value.
    QCOMPARE(page.describeSubscriptions(),
             QStringLiteral("EntrySubscription tank.level | EntrySubscription recipe.name | EntrySubscription tank.level"));
}

// The expected text is put together in inputObject(): data type, limits with the type they were
// converted to, border and password, each only when it applies.
void tst_XPGControls::inputObject_data()
{
    QTest::addColumn<QString>("attributes");
    QTest::addColumn<int>("tagIndex");
    QTest::addColumn<QString>("expected");

    // MaxMin "1" turns the limits on, and they take the type of the tag, here float. Edge "false"
    // means that there is a border.
    QTest::addRow("float with limits") << "MaxMin=\"1\" Minimum=\"0.5\" Maximum=\"99\" Edge=\"false\" Password=\"true\"" << 1
                                       << "number limits 0.5..99 as float border password";
    // For a bit tag the limits 0 and 1 become false and true. With Edge "true" no border is
    // expected.
    QTest::addRow("bit with limits") << "MaxMin=\"True\" Minimum=\"0\" Maximum=\"1\" Edge=\"true\" Password=\"True\"" << 2
                                     << "bool limits false..true as bool";
    // "yes" turns the limits on as well, and for a text tag they stay text. Edge "maybe" gives no
    // border, so it is not treated like "false".
    QTest::addRow("string with limits") << "MaxMin=\"yes\" Minimum=\"1\" Maximum=\"2\" Edge=\"maybe\" Password=\"false\"" << 3
                                        << "string limits 1..2 as QString";
    // With the limits off, Minimum and Maximum may be missing from the file.
    QTest::addRow("limits off, FALSE") << "MaxMin=\"FALSE\" Edge=\"false\" Password=\"false\"" << 1 << "number border";
    QTest::addRow("limits off, 0") << "MaxMin=\"0\" Edge=\"false\" Password=\"false\"" << 4 << "number border";
    // Tag 9 is not in the page's list, so the data type is empty and the expected text starts with
    // the blank before "border". An empty MaxMin counts as off.
    QTest::addRow("tag not listed") << "MaxMin=\"\" Edge=\"false\" Password=\"false\"" << 9 << " border";
}

// Builds object 5 from the attributes of the row and describes the field that comes out. Line
// colour and EndClear are the same in each row and are checked at the end.
void tst_XPGControls::inputObject()
{
    QFETCH(QString, attributes);
    QFETCH(int, tagIndex);
    QFETCH(QString, expected);

    OperatedPage page;
    const QString input = QStringLiteral(
        "<ObjectBase index=\"5\" ObjectX1=\"10\" ObjectY1=\"200\" ObjectX2=\"110\" ObjectY2=\"230\" ObjectText=\"Entry\">"
        "<InputDataObjectDetails PointIdx=\"%1\" %2 LineColor=\"#112233\" EndClear=\"true\" CommandIndex=\"-1\" "
        "FontName=\"Sans\" Italic=\"false\" Underline=\"false\" Weight=\"4\" FontSize=\"12\" Format=\"0\" "
        "FontColor=\"#000000\" BackgroundColor=\"#ffffff\"/></ObjectBase>").arg(tagIndex).arg(attributes);
    // Some rows hold texts that a schema may refuse, such as "maybe". The test is about how the
    // parser itself reads them.
    setSkipValidation(true);
    const QString error = page.parse(QString(), false, input);
    setSkipValidation(false);
    QCOMPARE(error, QString());
    auto* field = page.object<TextInput>(5);
    QVERIFY(field);
    // The text is built in the same order as the expected column: type, limits, border, password.
    QString text = field->getDataType();
    if (field->getMinMaxEnabled())
        text += QStringLiteral(" limits %1..%2 as %3")
                    .arg(field->getMinValue().toString(), field->getMaxValue().toString(),
                         QString::fromLatin1(field->getMaxValue().typeName()));
    if (field->getEnableBorder())
        text += QStringLiteral(" border");
    if (field->getIsPasswordField())
        text += QStringLiteral(" password");
    QCOMPARE(text, expected);
    QCOMPARE(field->getBorderColor(), QColor(QStringLiteral("#112233")));
    QVERIFY(field->getClearOnEnter());
}

// Two controls on one object: a single tap must run both. The written text holds a quote, which
// has to arrive unchanged.
void tst_XPGControls::touchesRunScriptsAndWriteTags()
{
    OperatedPage page;
    QCOMPARE(page.parse(control(QStringLiteral("TagWrite"),
                                QStringLiteral("<TagWriteDetails PointIndex=\"3\" WriteType=\"1\" WriteValue=\"it's on\"/>"))
                        + control(QStringLiteral("Script"), QStringLiteral("<ScriptDetails CommandIndex=\"2\"/>"))),
             QString());
    page.attachSubscriptions();
    // Written before the touch, so the copy script has a level other than the starting 0 to copy.
    page.write(QStringLiteral("tank.level"), 42.0);
    PageWindow window(page);
    QVERIFY(window.exposed);

    window.tap(*page.object(1));
    // The scripts run apart from the touch, so both results are polled instead of being read at
    // once.
    QTRY_COMPARE(page.plant.value(QStringLiteral("recipe.name")), QVariant(QStringLiteral("it's on")));
    QTRY_COMPARE(page.plant.value(QStringLiteral("copy")).toDouble(), 42.0);
}

// The operation a touch hands its script to, seen from the thread its condition script ran
// on: the condition ("Probe") counts on the tag "copy", in the same run as the action.
void tst_XPGControls::eachControlRunsInItsOperation_data()
{
    QTest::addColumn<QString>("controls");
    QTest::addColumn<QStringList>("operations");

    // The condition script that the test adds under this index before it reads the page.
    const int probe = 4;
    // Attributes common to both entry dialogs. The tag index is filled in first, then the whole
    // text goes into the details of the control.
    const QString entry = QStringLiteral(
        "Type=\"2\" Title=\"\" Desc=\"\" XOffset=\"0\" YOffset=\"0\" PointIndex=\"%1\"");
    // Scripts and key inputs share one operation; page changes, tag writes and submitted entries
    // use the thread pool.
    QTest::addRow("script") << control(QStringLiteral("Script"), QStringLiteral("<ScriptDetails CommandIndex=\"3\"/>"), 1, probe)
                            << QStringList { "runCmd" };
    QTest::addRow("key input") << control(QStringLiteral("KeyInput"), QStringLiteral("<KeyInputDetails KeyCode=\"Enter\"/>"), 1, probe)
                               << QStringList { "runCmd" };
    QTest::addRow("open page") << control(QStringLiteral("OpenPage"), QStringLiteral("<OpenPageDetails Text=\"Recipe.XPG\"/>"), 1, probe)
                               << QStringList { "runCmdInThreadPool" };
    QTest::addRow("close page") << control(QStringLiteral("ClosePage"), QStringLiteral("<ClosePageDetails Text=\"Alarm.XPG\"/>"), 1, probe)
                                << QStringList { "runCmdInThreadPool" };
    QTest::addRow("tag write")
        << control(QStringLiteral("TagWrite"), QStringLiteral("<TagWriteDetails PointIndex=\"2\" WriteType=\"1\" WriteValue=\"1\"/>"), 1, probe)
        << QStringList { "runCmdInThreadPool" };
    // Press and release are two runs, both in the sequential operation. That order matters, as a
    // release that overtook its press would leave the tag on the down value.
    QTest::addRow("momentary, press and release")
        << control(QStringLiteral("Momentary"), QStringLiteral("<MomentaryDetails PointIndex=\"2\" DownValue=\"1\" UpValue=\"0\"/>"), 1, probe)
        << QStringList { "runCmdSequentially", "runCmdSequentially" };
    // One run is expected for the touch, the opening and the submit together.
    QTest::addRow("data entry, submitted")
        << control(QStringLiteral("DataEntry"),
                   QStringLiteral("<DataEntryDetails %1 MinVal=\"0\" MaxVal=\"100\" FullLength=\"5\" FloatLength=\"1\" "
                                  "HexaForm=\"false\"/>").arg(entry.arg(1)), 1, probe)
        << QStringList { "runCmdInThreadPool" };
    QTest::addRow("string entry, submitted")
        << control(QStringLiteral("StringEntry"), QStringLiteral("<StringEntryDetails %1/>").arg(entry.arg(3)), 1, probe)
        << QStringList { "runCmdInThreadPool" };
}

// Touches the object once, completes the entry if a dialog belongs to the control, and compares
// the operations that the probe noted.
void tst_XPGControls::eachControlRunsInItsOperation()
{
    QFETCH(QString, controls);
    QFETCH(QStringList, operations);

    OperatedPage page;
    // Each run adds 1, because a tag signals only a real change; writing the same value twice
    // would hide the second run. The final "true" lets the action go ahead.
    page.commandScripts.insert(4, new Script(QStringLiteral("Probe"),
                                             QStringLiteral("tag.setTag('copy', tag.getTag('copy') + 1); true"),
                                             Script::Command));
    // The parser was given the scripts in the constructor of the page, before this one existed.
    page.parser->insertCommandScripts(page.commandScripts);
    QCOMPARE(page.parse(controls), QString());
    // Set up before the first touch, so no run is missed.
    LaneProbe probe(*page.plant.tags.getTag(QStringLiteral("copy")));
    PageWindow window(page);
    QVERIFY(window.exposed);
    GUIObject& object = *page.object(1);

    window.press(object);
    // The two entry controls have a dialog; for the other rows nothing is found and the branch
    // below runs.
    if (auto* dialog = page.page()->findChild<AbstractKeyboard*>()) {
        window.release(object);
        QTRY_VERIFY(dialog->getVisibility());
        // Puts the value in without tapping the keys. 12 lies within the limits of the keypad and
        // is a valid text for the keyboard.
        dialog->getItem()->findChild<QObject*>(QStringLiteral("dialog"))->setProperty("value", QStringLiteral("12"));
        QVERIFY(dialog->submit());
    } else {
        // These actions start with the press: the first run is expected before the button is let
        // go.
        QTRY_COMPARE(probe.operations().size(), 1); // a momentary's release comes after its press ran
        window.release(object);
    }
    // Waits for everything that was started, so a run too many would be in the list as well.
    QVERIFY(page.scriptManager.waitForIdle());
    QCOMPARE(probe.operations(), operations);
}

// The control needs level 1. The same tap is tried with nobody logged in and again after the
// login.
void tst_XPGControls::gateRefusesTooLowALevel()
{
    OperatedPage page;
    QCOMPARE(page.parse(control(QStringLiteral("TagWrite"),
                                QStringLiteral("<TagWriteDetails PointIndex=\"2\" WriteType=\"1\" WriteValue=\"1\"/>"), 1, -1, 1)),
             QString());
    PageWindow window(page);
    QVERIFY(window.exposed);

    QTest::ignoreMessage(QtWarningMsg, "Operate:tank : touch refused, it needs security level 1 and the current user has 0");
    window.tap(*page.object(1));
    // Lets any script finish first; otherwise a write that did get through might land after the
    // check.
    QVERIFY(page.scriptManager.waitForIdle());
    QCOMPARE(page.plant.value(QStringLiteral("pump.run")), QVariant(false));

    // The level is checked at touch time: once the operator is logged in, the same touch writes.
    QVERIFY(page.security.login(QStringLiteral("operator"), QStringLiteral("secret")));
    window.tap(*page.object(1));
    QTRY_COMPARE(page.plant.value(QStringLiteral("pump.run")), QVariant(true));
}

// A button that holds its tag on while pressed must write the up value however the press ends: let
// go elsewhere, or taken away.
void tst_XPGControls::momentaryReturnsOnReleaseAndCancel()
{
    OperatedPage page;
    QCOMPARE(page.parse(control(QStringLiteral("Momentary"),
                                QStringLiteral("<MomentaryDetails PointIndex=\"2\" DownValue=\"1\" UpValue=\"0\"/>"))),
             QString());
    PageWindow window(page);
    QVERIFY(window.exposed);
    GUIObject& button = *page.object(1);

    window.press(button);
    // The press must have written its value before the release is sent. The release below is at
    // 390 and 290, inside the window but outside the rectangle, which ends at 300 and 150.
    QTRY_COMPARE(page.plant.value(QStringLiteral("pump.run")), QVariant(true));
    // Released outside the object: the area keeps the press, so the release still comes.
    QTest::mouseRelease(&window.window, Qt::LeftButton, Qt::NoModifier, QPoint(390, 290));
    QTRY_COMPARE(page.plant.value(QStringLiteral("pump.run")), QVariant(false));

    // A press taken away (the window loses the mouse) ends as a release.
    window.press(button);
    QTRY_COMPARE(page.plant.value(QStringLiteral("pump.run")), QVariant(true));
    // The item that took the press. Taking the mouse from it ends the press without any release
    // event.
    QQuickItem* grabber = window.window.mouseGrabberItem();
    QVERIFY(grabber);
    grabber->ungrabMouse();
    // The up value has to come even though no button was released.
    QTRY_COMPARE(page.plant.value(QStringLiteral("pump.run")), QVariant(false));
}

// One entry within the limits is written, then five others are refused with the same reason and
// leave the tag as it was.
void tst_XPGControls::keypadEntryWithinAndOutsideLimits()
{
    OperatedPage page;
    QCOMPARE(page.parse(control(QStringLiteral("DataEntry"),
                                QStringLiteral("<DataEntryDetails Type=\"2\" Title=\"Level\" Desc=\"\" MinVal=\"0\" MaxVal=\"100\" "
                                               "XOffset=\"10\" YOffset=\"10\" PointIndex=\"1\" FullLength=\"5\" FloatLength=\"1\" "
                                               "HexaForm=\"false\"/>"))),
             QString());
    PageWindow window(page);
    QVERIFY(window.exposed);
    // The keypad is a child of the page, made while parsing. Its visible item is taken further
    // down, after it has opened.
    auto* keypad = page.page()->findChild<Keypad*>();
    QVERIFY(keypad);

    window.tap(*page.object(1));
    QTRY_VERIFY(keypad->getVisibility());
    QObject* dialog = keypad->getItem()->findChild<QObject*>(QStringLiteral("dialog"));
    QVERIFY(dialog);

    // Sets the entry directly; typing on the keys is the subject of keypadAtAnOperatorsPace().
    dialog->setProperty("value", QStringLiteral("12.5"));
    keypad->submit();
    QTRY_COMPARE(page.plant.value(QStringLiteral("tank.level")).toDouble(), 12.5);

    // Too large, a piece of script, no number at all, and the two words that a text to number
    // conversion may accept. Comparing "nan" with the limits finds it neither below 0 nor above
    // 100, so limits alone would let it pass.
    for (const QString& refused : { QStringLiteral("150"), QStringLiteral("1);tag.setTag('pump.run',1"),
                                    QStringLiteral("abc"), QStringLiteral("nan"), QStringLiteral("inf") }) {
        dialog->setProperty("value", refused);
        // Refused at once, and the reason names the limits.
        QVERIFY(!keypad->submit());
        QCOMPARE(keypad->getRefusal(), QStringLiteral("Enter a value from 0 to 100"));
    }
    QVERIFY(page.scriptManager.waitForIdle());
    QCOMPARE(page.plant.value(QStringLiteral("tank.level")).toDouble(), 12.5);
    // The text that looks like a script was treated as an entry and not run, so the pump is still
    // off.
    QCOMPARE(page.plant.value(QStringLiteral("pump.run")), QVariant(false));
}

// First a text full of script characters set directly, then a number-like text typed on the keys.
void tst_XPGControls::keyboardEntryKeepsQuotes()
{
    OperatedPage page;
    QCOMPARE(page.parse(control(QStringLiteral("StringEntry"),
                                QStringLiteral("<StringEntryDetails Type=\"0\" Title=\"Name\" Desc=\"\" XOffset=\"0\" YOffset=\"0\" "
                                               "PointIndex=\"3\"/>"))),
             QString());
    PageWindow window(page);
    QVERIFY(window.exposed);
    auto* keyboard = page.page()->findChild<Keyboard*>();
    QVERIFY(keyboard);
    window.tap(*page.object(1));
    QTRY_VERIFY(keyboard->getVisibility());

    // A quote, a backslash and a complete call that would switch the pump on. The tag must receive
    // all of it as plain text.
    const QString typed = QStringLiteral("it's a \\ test'); tag.setTag('pump.run', 1); ('");
    keyboard->getItem()->findChild<QObject*>(QStringLiteral("dialog"))->setProperty("value", typed);
    keyboard->submit();
    QTRY_COMPARE(page.plant.value(QStringLiteral("recipe.name")), QVariant(typed));
    // Still off: the call inside the text was not run.
    QCOMPARE(page.plant.value(QStringLiteral("pump.run")), QVariant(false));

    // Typed on its keys at an operator's pace, "010" reaches the text tag as it is.
    keyboard->close();
    // The dialog lies above the page. Until it is gone, the tap below could reach the dialog
    // instead of the object.
    QTRY_VERIFY(!keyboard->getItem());
    window.operatorTap(window.centreOf(*page.object(1)));
    QTRY_VERIFY(keyboard->getVisibility());
    QTest::qWait(20); // the keys are laid out by the first frame
    // The keyboard opens on its letters, so "Symbols" comes before the digits. "Clear" removes the
    // text that is there from the first entry.
    for (const char* key : { "Clear", "Symbols", "0", "1", "0", "Enter" })
        window.operatorTap(*window.findItem(QStringLiteral("key ") + QLatin1String(key)));
    // A text tag keeps the leading zero; a detour through a number would give "10".
    QTRY_COMPARE(page.plant.value(QStringLiteral("recipe.name")), QVariant(QStringLiteral("010")));
}

// The three dialogs belong to three different objects and are of two kinds, so closing must work
// across the page and not just within one object.
void tst_XPGControls::secondKeypadClosesTheFirst()
{
    OperatedPage page;
    const QString entry = QStringLiteral("<DataEntryDetails Type=\"2\" Title=\"\" Desc=\"\" MinVal=\"0\" MaxVal=\"100\" "
                                         "XOffset=\"0\" YOffset=\"0\" PointIndex=\"1\" FullLength=\"5\" FloatLength=\"1\" "
                                         "HexaForm=\"false\"/>");
    const QString text = QStringLiteral("<StringEntryDetails Type=\"2\" Title=\"\" Desc=\"\" XOffset=\"0\" YOffset=\"0\" "
                                        "PointIndex=\"3\"/>");
    QCOMPARE(page.parse(control(QStringLiteral("DataEntry"), entry, 1) + control(QStringLiteral("StringEntry"), text, 2)
                        + control(QStringLiteral("DataEntry"), entry, 3)),
             QString());
    PageWindow window(page);
    QVERIFY(window.exposed);
    // In the order of the controls: keypad, keyboard, keypad. The loop below uses these positions.
    const auto dialogs = page.page()->findChildren<AbstractKeyboard*>();
    QCOMPARE(dialogs.size(), 3);

    // Whichever opens, every other one of the page closes: at most one is open.
    for (int opened : { 0, 1, 2, 0 }) {
        // Opened directly, without a touch. The last round opens the first dialog again after it
        // was closed by another.
        dialogs.at(opened)->open();
        // The one just opened must show and the other two must not; polled, as opening and closing
        // may take a moment.
        for (int i = 0; i < dialogs.size(); ++i)
            QTRY_COMPARE(dialogs.at(i)->getVisibility(), i == opened);
    }
}

// A field with a command script does two things on one entry, and the order counts: write the tag,
// then run the script.
void tst_XPGControls::inputWritesBeforeItsCommandScript()
{
    OperatedPage page;
    // CommandIndex 2 is the copy script, InterLockIdx -1 means no interlock. The limits are 0 to
    // 100, so both entries below are accepted.
    const QString input = QStringLiteral(
        "<ObjectBase index=\"5\" ObjectX1=\"10\" ObjectY1=\"200\" ObjectX2=\"110\" ObjectY2=\"230\" ObjectText=\"Entry\">"
        "<InputDataObjectDetails PointIdx=\"1\" MaxMin=\"1\" Minimum=\"0\" Maximum=\"100\" Edge=\"false\" LineColor=\"#000000\" "
        "Password=\"false\" EndClear=\"false\" CommandIndex=\"2\" InterLockIdx=\"-1\" FontName=\"Sans\" Italic=\"false\" "
        "Underline=\"false\" Weight=\"4\" FontSize=\"12\" Format=\"0\" FontColor=\"#000000\" BackgroundColor=\"#ffffff\"/>"
        "</ObjectBase>");
    QCOMPARE(page.parse(QString(), false, input), QString());
    // All three come from the command script. The field makes no further subscription for its own
    // tag.
    QCOMPARE(page.describeSubscriptions(),
             QStringLiteral("Subscription tank.level | Subscription pump.run | Subscription recipe.name"));
    // Entered directly on the field, so no window is needed.
    auto* field = page.object<TextInput>(5);
    // The command script copies the level: it sees the value just entered, every time.
    for (const QString& entered : { QStringLiteral("12.5"), QStringLiteral("77") }) {
        QVERIFY(field->enter(entered));
        QVERIFY(page.scriptManager.waitForIdle());
        // With the wrong order the copy would lag one entry behind: 0 after the first entry and
        // 12.5 after the second.
        QCOMPARE(page.plant.value(QStringLiteral("copy")).toDouble(), entered.toDouble());
    }
}

// "InterLockIdx" names the script that must be true for the command to run; the value is
// written either way.
void tst_XPGControls::inputCommandWaitsForItsInterlock()
{
    OperatedPage page;
    // The same field as in the test above, except that script 3 now has to be true for the
    // command.
    const QString input = QStringLiteral(
        "<ObjectBase index=\"5\" ObjectX1=\"10\" ObjectY1=\"200\" ObjectX2=\"110\" ObjectY2=\"230\" ObjectText=\"Entry\">"
        "<InputDataObjectDetails PointIdx=\"1\" MaxMin=\"1\" Minimum=\"0\" Maximum=\"100\" Edge=\"false\" LineColor=\"#000000\" "
        "Password=\"false\" EndClear=\"false\" CommandIndex=\"2\" InterLockIdx=\"3\" FontName=\"Sans\" Italic=\"false\" "
        "Underline=\"false\" Weight=\"4\" FontSize=\"12\" Format=\"0\" FontColor=\"#000000\" BackgroundColor=\"#ffffff\"/>"
        "</ObjectBase>");
    QCOMPARE(page.parse(QString(), false, input), QString());
    auto* field = page.object<TextInput>(5);
    // Taken before the entry, to show afterwards that the command did not touch it.
    const QVariant before = page.plant.value(QStringLiteral("copy"));

    // The pump is off: the interlock script is false, the command does not run.
    QVERIFY(field->enter(QStringLiteral("12.5")));
    QVERIFY(page.scriptManager.waitForIdle());
    // The entry itself is written while the interlock holds the command back.
    QCOMPARE(page.plant.value(QStringLiteral("tank.level")).toDouble(), 12.5);
    QCOMPARE(page.plant.value(QStringLiteral("copy")), before);

    // Makes the interlock script true. The next entry is then copied.
    page.write(QStringLiteral("pump.run"), true);
    QVERIFY(field->enter(QStringLiteral("77")));
    QVERIFY(page.scriptManager.waitForIdle());
    QCOMPARE(page.plant.value(QStringLiteral("copy")).toDouble(), 77.0);
}

namespace {

// A keypad on object 1 with the given size type, limits, tag and page position. The two limits
// fill %2 and %3 in one call, and the tag index then takes %4 before x and y take %5 and %6.
QString dataEntry(int type, const QString& min, const QString& max, int tagIndex, int x = 10, int y = 10)
{
    return control(QStringLiteral("DataEntry"),
                   QStringLiteral("<DataEntryDetails Type=\"%1\" Title=\"Level\" Desc=\"\" MinVal=\"%2\" MaxVal=\"%3\" "
                                  "XOffset=\"%5\" YOffset=\"%6\" PointIndex=\"%4\" FullLength=\"5\" FloatLength=\"0\" "
                                  "HexaForm=\"false\"/>")
                       .arg(type).arg(min, max).arg(tagIndex).arg(x).arg(y));
}

// A data input field, object 5, on the tag of that index.
QString dataInput(int tagIndex, const QString& limits, bool password = false)
{
    // The limits come as ready attributes, such as MaxMin with Minimum and Maximum. CommandIndex
    // -1 leaves the field without a script, so a test sees the write alone.
    return QStringLiteral(
               "<ObjectBase index=\"5\" ObjectX1=\"10\" ObjectY1=\"200\" ObjectX2=\"110\" ObjectY2=\"230\" "
               "ObjectText=\"Entry\"><InputDataObjectDetails PointIdx=\"%1\" %2 Edge=\"false\" LineColor=\"#000000\" "
               "Password=\"%3\" EndClear=\"false\" CommandIndex=\"-1\" FontName=\"Sans\" Italic=\"false\" "
               "Underline=\"false\" Weight=\"4\" FontSize=\"12\" Format=\"0\" FontColor=\"#000000\" "
               "BackgroundColor=\"#ffffff\"/></ObjectBase>")
        .arg(tagIndex)
        .arg(limits, password ? QStringLiteral("true") : QStringLiteral("false"));
}

// Types the text on the physical keyboard, ten keys a second.
void typeAtAnOperatorsPace(QWindow& window, const QString& text)
{
    // The 100 is the pause in milliseconds for each key. The characters must fit Latin-1, which
    // holds for the digits and words typed here.
    for (const QChar c : text)
        QTest::keyClick(&window, c.toLatin1(), Qt::NoModifier, 100);
}

// Collects every message while it lives.
class MessageLog
{
public:
    // Takes the place of the message handler and remembers the one before, which the destructor
    // puts back. Meanwhile messages are collected and not printed.
    MessageLog() { previous = qInstallMessageHandler(&MessageLog::collect); }
    ~MessageLog() { qInstallMessageHandler(previous); }
    // Static, because a message handler is a plain function without an object. The list therefore
    // outlives the log, and the test that used it has to empty it.
    static QStringList& lines()
    {
        static QStringList all;
        return all;
    }

private:
    static void collect(QtMsgType, const QMessageLogContext&, const QString& text) { lines() << text; }
    QtMessageHandler previous = nullptr;
};

} // namespace

// A row ends either with a written value or with a refusal. In the refused rows the value is an
// invalid variant and the last column holds the reason.
void tst_XPGControls::keypadAtAnOperatorsPace_data()
{
    QTest::addColumn<QString>("max");
    QTest::addColumn<int>("tagIndex");
    QTest::addColumn<QStringList>("keys");
    QTest::addColumn<QVariant>("written");
    QTest::addColumn<QString>("refusal");

    const QStringList hundred { "1", "0", "0", "Enter" };
    QTest::addRow("1 0 0 Enter writes 100") << "100" << 1 << hundred << QVariant(100.0f) << "";
    // Quick taps on one key must all count: four of them make 1111. The limit is raised so that
    // the number is allowed.
    QTest::addRow("one key four times") << "10000" << 1 << QStringList { "1", "1", "1", "1", "Enter" }
                                        << QVariant(1111.0f) << "";
    // Tag 4 is a 16-bit integer: the leading zero disappears on the way to the tag.
    QTest::addRow("0 1 0 to a number tag writes 10") << "100" << 4 << QStringList { "0", "1", "0", "Enter" }
                                                     << QVariant(qint16(10)) << "";
    QTest::addRow("a decimal") << "100" << 1 << QStringList { "1", "2", ".", "5", "Enter" } << QVariant(12.5f) << "";
    // 150 is above 100. The keypad must stay open and say why.
    QTest::addRow("above the limit stays open with the reason") << "100" << 1 << QStringList { "1", "5", "0", "Enter" }
                                                                << QVariant() << "Enter a value from 0 to 100";
    // A point without digits is no number and is not taken as 0.
    QTest::addRow("a point alone") << "100" << 1 << QStringList { ".", "Enter" } << QVariant()
                                   << "Enter a value from 0 to 100";
    // An emptied entry is refused too, and not written as 0.
    QTest::addRow("Clear then Enter writes nothing") << "100" << 1 << QStringList { "Clear", "Enter" } << QVariant()
                                                     << "Enter a value from 0 to 100";
}

// Opens a keypad by touch, taps the keys of the row and checks the result; after a refusal the
// entry is corrected on the same keypad.
void tst_XPGControls::keypadAtAnOperatorsPace()
{
    QFETCH(QString, max);
    QFETCH(int, tagIndex);
    QFETCH(QStringList, keys);
    QFETCH(QVariant, written);
    QFETCH(QString, refusal);

    OperatedPage page;
    QCOMPARE(page.parse(dataEntry(2, QStringLiteral("0"), max, tagIndex)), QString());
    // Needed here: the keypad learns the value it opens with through its subscription.
    page.attachSubscriptions();
    const QString tagName = tagIndex == 1 ? QStringLiteral("tank.level") : QStringLiteral("lang");
    // 55 differs from every value the rows write, so an unchanged tag can be told from a written
    // one.
    page.write(tagName, 55);
    const QVariant before = page.plant.value(tagName);
    PageWindow window(page);
    QVERIFY(window.exposed);
    auto* keypad = page.page()->findChild<Keypad*>();

    window.operatorTap(window.centreOf(*page.object(1)));
    QTRY_VERIFY(keypad->getVisibility());
    QQuickItem* field = window.findItem(QStringLiteral("valueTextBox"));
    QVERIFY(field);
    // It opens with the tag's value and its limits.
    QCOMPARE(field->property("text").toString(), QStringLiteral("55"));
    QVERIFY(window.findItem(QStringLiteral("subheader"))->property("text").toString().contains(QStringLiteral("0 to ")));

    // Ten presses a second, as a quick operator types.
    for (const QString& key : qAsConst(keys)) {
        // Each key item is named "key " and its label, so the column can hold the labels as they
        // are read on the keypad.
        QQuickItem* item = window.findItem(QStringLiteral("key ") + key);
        QVERIFY2(item, qPrintable(key));
        window.operatorTap(*item);
    }
    // An accepted entry is written and closes the keypad by itself. Nothing is left to correct, so
    // the slot ends here.
    if (refusal.isEmpty()) {
        QTRY_COMPARE(page.plant.value(tagName), written);
        QTRY_VERIFY(!keypad->getVisibility());
        return;
    }
    // Waits for running scripts, so a write that should not have happened would show in the next
    // line.
    QVERIFY(page.scriptManager.waitForIdle());
    QCOMPARE(page.plant.value(tagName), before);
    QVERIFY(keypad->getVisibility());
    // The reason stands where the limits were shown on opening.
    QCOMPARE(window.findItem(QStringLiteral("subheader"))->property("text").toString(), refusal);
    // The operator corrects the entry on the keypad still open.
    for (const QString& key : { QStringLiteral("Clear"), QStringLiteral("4"), QStringLiteral("2"), QStringLiteral("Enter") })
        window.operatorTap(*window.findItem(QStringLiteral("key ") + key));
    // "Clear" came first, so 42 stands alone and is not added to the refused entry.
    QTRY_COMPARE(page.plant.value(tagName).toDouble(), 42.0);
}

// A keypad or keyboard of each size "Type", on pages of several sizes shown in a window of
// the page's size: at its page position, moved just enough to be whole inside the window.
void tst_XPGControls::entryDialogStaysInsideTheWindowAboveThePage_data()
{
    // The last column is worked out from the size of the dialog: a position that is too far right
    // or down becomes window size minus dialog size, and a negative one becomes 0.
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("type");
    QTest::addColumn<QSize>("pageSize");
    QTest::addColumn<QPoint>("offset");
    QTest::addColumn<QRect>("placed");

    const QString keypad = QStringLiteral("DataEntry");
    const QString keyboard = QStringLiteral("StringEntry");
    // Type 2 is 240 x 220, so x becomes 400 - 240 = 160 and y becomes 300 - 220 = 80.
    QTest::addRow("keypad 2 past the corner of 400 x 300") << keypad << 2 << QSize(400, 300) << QPoint(300, 250)
                                                           << QRect(160, 80, 240, 220);
    // Beyond the top left corner both coordinates go to 0.
    QTest::addRow("keypad 2 before the corner of 400 x 300") << keypad << 2 << QSize(400, 300) << QPoint(-40, -10)
                                                             << QRect(0, 0, 240, 220);
    QTest::addRow("keypad 0 inside 800 x 480") << keypad << 0 << QSize(800, 480) << QPoint(20, 30)
                                               << QRect(20, 30, 360, 300);
    // Only y is too large: 480 - 300 = 180. The x of 20 is kept, so each direction is handled on
    // its own.
    QTest::addRow("keypad 0 past the bottom of 800 x 480") << keypad << 0 << QSize(800, 480) << QPoint(20, 400)
                                                           << QRect(20, 180, 360, 300);
    QTest::addRow("keypad 1 inside 1024 x 768") << keypad << 1 << QSize(1024, 768) << QPoint(100, 50)
                                                << QRect(100, 50, 480, 512);
    // x is 1024 - 480 = 544 and y is 768 - 512 = 256.
    QTest::addRow("keypad 1 past the corner of 1024 x 768") << keypad << 1 << QSize(1024, 768) << QPoint(900, 700)
                                                            << QRect(544, 256, 480, 512);
    QTest::addRow("keyboard 0 inside 800 x 480") << keyboard << 0 << QSize(800, 480) << QPoint(150, 200)
                                                 << QRect(150, 200, 500, 220);
    // x is 800 - 500 = 300 and y is 480 - 220 = 260.
    QTest::addRow("keyboard 0 past the corner of 800 x 480") << keyboard << 0 << QSize(800, 480) << QPoint(600, 400)
                                                             << QRect(300, 260, 500, 220);
    QTest::addRow("keyboard 1 inside 1024 x 768") << keyboard << 1 << QSize(1024, 768) << QPoint(10, 20)
                                                  << QRect(10, 20, 660, 370);
    // Only x moves, to 1024 - 660 = 364; the dialog fits below y 100, as 100 + 370 is less than
    // 600.
    QTest::addRow("keyboard 1 past the right of 1024 x 600") << keyboard << 1 << QSize(1024, 600) << QPoint(500, 100)
                                                             << QRect(364, 100, 660, 370);
    // The keyboard is as wide as the window, so 0 is the one x that fits, and y becomes 240 - 160
    // = 80.
    QTest::addRow("keyboard 2 filling the width of 320 x 240") << keyboard << 2 << QSize(320, 240) << QPoint(50, 100)
                                                               << QRect(0, 80, 320, 160);
}

void tst_XPGControls::entryDialogStaysInsideTheWindowAboveThePage()
{
    QFETCH(QString, kind);
    QFETCH(int, type);
    QFETCH(QSize, pageSize);
    QFETCH(QPoint, offset);
    QFETCH(QRect, placed);

    OperatedPage page;
    // Set before parse(), which writes it into the page file.
    page.pageSize = pageSize;
    // Both texts take type, x and y as %1, %2 and %3, so one chain of arg() calls serves either
    // kind.
    const QString details = kind == QLatin1String("DataEntry")
        ? QStringLiteral("<DataEntryDetails Type=\"%1\" Title=\"Level\" Desc=\"\" MinVal=\"0\" MaxVal=\"100\" "
                         "XOffset=\"%2\" YOffset=\"%3\" PointIndex=\"1\" FullLength=\"5\" FloatLength=\"0\" "
                         "HexaForm=\"false\"/>")
        : QStringLiteral("<StringEntryDetails Type=\"%1\" Title=\"Name\" Desc=\"\" XOffset=\"%2\" YOffset=\"%3\" "
                         "PointIndex=\"3\"/>");
    QCOMPARE(page.parse(control(kind, details.arg(type).arg(offset.x()).arg(offset.y()))), QString());
    PageWindow window(page);
    window.window.resize(pageSize);
    QVERIFY(window.exposed);
    // The resize takes effect later; opening the dialog before that would place it by the old
    // size.
    QTRY_COMPARE(window.window.contentItem()->size(), QSizeF(pageSize));
    auto* entry = page.page()->findChild<AbstractKeyboard*>();
    QVERIFY(entry);
    window.tap(*page.object(1));
    QTRY_VERIFY(entry->getVisibility());
    auto* dialog = qobject_cast<QQuickItem*>(entry->getItem()->findChild<QObject*>(QStringLiteral("dialog")));
    QVERIFY(dialog);
    // An item of the panel window itself, not a window of its own.
    QCOMPARE(dialog->window(), &window.window);
    // Compares position and size in window coordinates, as the dialog may sit inside other items.
    QCOMPARE(QRectF(dialog->mapToScene(QPointF(0, 0)), dialog->size()), QRectF(placed));
    // Above the page: a touch on it reaches the dialog, not the object beneath.
    QTest::qWait(20); // the keys are laid out by the first frame
    // A key that the first layout of each kind shows, so no other key has to be tapped before it.
    const QString typed = kind == QLatin1String("DataEntry") ? QStringLiteral("7") : QStringLiteral("q");
    QQuickItem* key = window.findItem(QStringLiteral("key ") + typed);
    QVERIFY(key);
    window.operatorTap(*key);
    // The text box holds the tapped key, so the touch did reach the dialog.
    QCOMPARE(window.findItem(QStringLiteral("valueTextBox"))->property("text").toString(), typed);
}

// Tag 4 is an integer, tag 3 a text and tag 1 a float, so the same typing can be expected as
// different values.
void tst_XPGControls::dataInputWritesWhatIsTyped_data()
{
    QTest::addColumn<int>("tagIndex");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QVariant>("written");

    QTest::addRow("010 to a number tag") << 4 << "010" << QVariant(qint16(10));
    QTest::addRow("010 to a text tag") << 3 << "010" << QVariant(QStringLiteral("010"));
    // The last zero has to stay: the text is written as typed, not as the number 1.5.
    QTest::addRow("1.50 to a text tag") << 3 << "1.50" << QVariant(QStringLiteral("1.50"));
    // The field shows 55 first. If typing were added to it, the number would not be 500.
    QTest::addRow("typing replaces the value shown") << 1 << "500" << QVariant(500.0f);
    // The tag keeps the 55 it was given before the entry.
    QTest::addRow("nan is refused") << 1 << "nan" << QVariant(55.0f);
    QTest::addRow("inf is refused") << 1 << "inf" << QVariant(55.0f);
}

void tst_XPGControls::dataInputWritesWhatIsTyped()
{
    QFETCH(int, tagIndex);
    QFETCH(QString, typed);
    QFETCH(QVariant, written);

    OperatedPage page;
    // MaxMin "0" turns the limits off, so the refusal of "nan" and "inf" is not the work of a
    // limit.
    QCOMPARE(page.parse(QString(), false, dataInput(tagIndex, QStringLiteral("MaxMin=\"0\""))), QString());
    const QString tagName = tagIndex == 1 ? QStringLiteral("tank.level")
                                          : tagIndex == 3 ? QStringLiteral("recipe.name") : QStringLiteral("lang");
    // The text tag gets its 55 as text and the number tags as a number.
    page.write(tagName, tagIndex == 3 ? QVariant(QStringLiteral("55")) : QVariant(55));
    auto* field = page.object<TextInput>(5);
    // The page's subscriptions are not attached in this test, so the field is given the value by
    // hand.
    field->setTagValue(page.plant.value(tagName));
    PageWindow window(page);
    QVERIFY(window.exposed);

    // A tap anywhere in the field selects its text: what is typed replaces it.
    const QPoint nearTheEnd = window.centreOf(*field) + QPoint(40, 0);
    // The field reaches from x 10 to 110; 40 to the right of its centre is 100, still inside and
    // near the end.
    window.operatorTap(nearTheEnd);
    // Announced before the Return key, which brings the warning. The other rows must work without
    // one.
    if (typed == QLatin1String("nan") || typed == QLatin1String("inf"))
        QTest::ignoreMessage(QtWarningMsg, qPrintable(QStringLiteral("Entry %1 is not a number ; not written").arg(typed)));
    typeAtAnOperatorsPace(window.window, typed);
    // Return completes the entry; until then nothing is written.
    QTest::keyClick(&window.window, Qt::Key_Return);
    QVERIFY(page.scriptManager.waitForIdle());
    QCOMPARE(page.plant.value(tagName), written);
}

// Looks at both outcomes of a password entry: 4711 is above 999 and gets refused with a message,
// 815 is written.
void tst_XPGControls::passwordEntryNeverLogged()
{
    OperatedPage page;
    QCOMPARE(page.parse(QString(), false,
                        dataInput(4, QStringLiteral("MaxMin=\"1\" Minimum=\"0\" Maximum=\"999\""), true)),
             QString());
    PageWindow window(page);
    QVERIFY(window.exposed);
    auto* field = page.object<TextInput>(5);
    // Starts after the page is built and shown, so it holds the messages of the two entries and
    // not those of the setup.
    MessageLog log;
    for (const QString& code : { QStringLiteral("4711"), QStringLiteral("815") }) {
        window.operatorTap(window.centreOf(*field));
        typeAtAnOperatorsPace(window.window, code);
        QTest::keyClick(&window.window, Qt::Key_Return);
        QVERIFY(page.scriptManager.waitForIdle());
    }
    // The second code was accepted, so the log covers a successful write as well as a refusal.
    QCOMPARE(page.plant.value(QStringLiteral("lang")), QVariant(qint16(815)));
    const QString all = MessageLog::lines().join(QLatin1Char('\n'));
    // Proves that messages were collected at all; with an empty log the next check would pass
    // without meaning anything. The refusal names the field and the limits, not the entry.
    QVERIFY2(all.contains(QStringLiteral("Entry of entry is outside 0 to 999")), qPrintable(all));
    QVERIFY2(!all.contains(QStringLiteral("4711")) && !all.contains(QStringLiteral("815")), qPrintable(all));
    // The list is static and would otherwise carry these messages into a later log.
    MessageLog::lines().clear();
}

// Two objects act as keys: object 1 sends a 7 and object 2 sends Enter. What they send must end up
// in the input field, object 5.
void tst_XPGControls::keyInputTypesIntoTheFocusedField()
{
    OperatedPage page;
    // Placed on two objects, because two controls on one object would both run on a single tap.
    QCOMPARE(page.parse(control(QStringLiteral("KeyInput"), QStringLiteral("<KeyInputDetails KeyCode=\"7\"/>"))
                            + control(QStringLiteral("KeyInput"), QStringLiteral("<KeyInputDetails KeyCode=\"Enter\"/>"), 2),
                        false, dataInput(4, QStringLiteral("MaxMin=\"0\""))),
             QString());
    PageWindow window(page);
    QVERIFY(window.exposed);
    // The panel hands the key requests of scripts to its window so.
    QObject::connect(&page.scriptManager, &ScriptManager::keyEventRequested, &window.window,
                     [&window](int key) { postKeyPress(&window.window, key); });

    // Gives the field the focus. The taps on the key objects that follow must not take it away.
    window.operatorTap(window.centreOf(*page.object<TextInput>(5)));
    // 7, 7 and Enter make 77, which the Enter key then has written.
    for (int object : { 1, 1, 2 })
        window.operatorTap(window.centreOf(*page.object(object)));
    QTRY_COMPARE(page.plant.value(QStringLiteral("lang")), QVariant(qint16(77)));
}

// One level tag drives position, colour, height, number and text at once, and the results are read
// from a picture of the page. The numbers are chosen so that a pixel is clearly inside or outside
// a shape.
void tst_XPGControls::tagValuesDriveThePage()
{
    OperatedPage page;
    // On the rectangle: down by 100 pixels over the values 0 to 100, green from 10, red from 90,
    // and shown while the pump is off. Each step has the same pen and background colour, so the
    // outline does not disturb a pixel check.
    const QString controls =
        control(QStringLiteral("MoveVertical"),
                QStringLiteral("<MoveVerticalDetails PointIndex=\"1\" EndValue=\"100\" StartValue=\"0\" EndY=\"200\" StartY=\"100\"/>"))
        + control(QStringLiteral("Color"),
                  QStringLiteral("<ColorDetails PointIndex=\"1\"><PenData index=\"0\" BackColor=\"#00ff00\" PenColor=\"#00ff00\" "
                                 "CmpValue=\"10\"/><PenData index=\"1\" BackColor=\"#ff0000\" PenColor=\"#ff0000\" CmpValue=\"90\"/>"
                                 "</ColorDetails>"))
        + control(QStringLiteral("Show"), QStringLiteral("<ShowDetails PointIndex=\"2\" Condition=\"1\"/>"));
    const QString level = control(QStringLiteral("TagValueControl"),
                                  QStringLiteral("<TagValueControlDetails PointIndex=\"1\" FullLength=\"6\" FloatLength=\"2\" "
                                                 "HexaForm=\"false\" ZeroPrefix=\"true\" ShowThousandsSeparator=\"false\"/>"), 2);
    const QString state = control(QStringLiteral("StringValueControl"),
                                  QStringLiteral("<StringValueControlDetails PointIndex=\"1\" GroupNo=\"1\"/>"), 3);
    // A blue bar from y 100 to 200 that grows from its bottom edge. It stands apart from the path
    // of the rectangle, so the two do not overlap in the picture.
    const QString bar = QStringLiteral(
        "<ObjectBase index=\"6\" ObjectX1=\"10\" ObjectY1=\"100\" ObjectX2=\"40\" ObjectY2=\"200\" ObjectText=\"Bar\">"
        "<RectDetails PenColor=\"#0000ff\" BackgroundColor=\"#0000ff\" BackgroundMode=\"fill\" PenType=\"0\" PenWidth=\"1\"/>"
        "%1</ObjectBase>").arg(control(QStringLiteral("SizeVertical"),
                                       QStringLiteral("<SizeVerticalDetails PointIndex=\"1\" MaxVal=\"100\" MinVal=\"0\" Base=\"BOTTOM\"/>"), 6));
    // Object 7 is one white pixel on the white page. It is there to carry two controls that are
    // aimed at other objects.
    QCOMPARE(page.parse(controls, false, bar + QStringLiteral("<ObjectBase index=\"7\" ObjectX1=\"0\" ObjectY1=\"0\" ObjectX2=\"1\" "
                                                              "ObjectY2=\"1\" ObjectText=\"x\"><RectDetails PenColor=\"#ffffff\" "
                                                              "BackgroundColor=\"#ffffff\" BackgroundMode=\"fill\" PenType=\"0\" "
                                                              "PenWidth=\"1\"/>%1%2</ObjectBase>").arg(level, state)),
             QString());
    // The tag value and string controls target objects 2 and 3 from object 7's list.
    page.attachSubscriptions();

    page.write(QStringLiteral("tank.level"), 50.0);
    // At 50 the rectangle has moved from y 100 to 150 and ends at 200: y 175 is inside it and y
    // 125 is page again.
    QImage screen = page.grabPage(QSize(400, 300));
    // Halfway down its 100-pixel move, below every colour step but the first: green.
    QCOMPARE(screen.pixelColor(250, 175), QColor(QStringLiteral("#00ff00")));
    QCOMPARE(screen.pixelColor(250, 125), QColor(Qt::white));
    // The bar keeps its bottom edge and is half its height.
    QCOMPARE(screen.pixelColor(25, 175), QColor(QStringLiteral("#0000ff")));
    // Half of 100 pixels leaves the bar from y 150 to 200, so y 125 is white.
    QCOMPARE(screen.pixelColor(25, 125), QColor(Qt::white));
    // Six digits in all with two after the point leave four before it, filled up with zeros.
    QCOMPARE(page.object<DynamicTag>(2)->getTextContent(), QStringLiteral("0050.00"));

    // Several writes up and down before the picture is taken: the result must follow the last
    // value alone and not keep a colour or position from one before.
    page.write(QStringLiteral("tank.level"), 95.0);
    page.write(QStringLiteral("tank.level"), 1.0);
    page.write(QStringLiteral("tank.level"), 100.0);
    screen = page.grabPage(QSize(400, 300));
    // At 100 the rectangle lies from y 200 to 250, and the value is past the step at 90, so it is
    // red.
    QCOMPARE(screen.pixelColor(250, 225), QColor(QStringLiteral("#ff0000")));
    // The bar has its full height again, so even y 105 near its top is blue.
    QCOMPARE(screen.pixelColor(25, 105), QColor(QStringLiteral("#0000ff")));

    // Row 1 of the string group, in the language the selector tag names.
    page.write(QStringLiteral("tank.level"), 1.0);
    // The language tag is still 0, so row 1 gives "Filling". The level serves as the row number
    // here.
    QCOMPARE(page.object<Text>(3)->getTextContent(), QStringLiteral("Filling"));
    // Only the language changes; the row stays and its text is replaced.
    page.write(QStringLiteral("lang"), 1);
    QCOMPARE(page.object<Text>(3)->getTextContent(), QStringLiteral("Füllen"));

    // Shown only while the pump is off.
    page.write(QStringLiteral("pump.run"), true);
    screen = page.grabPage(QSize(400, 300));
    // At level 1 the rectangle lies about one pixel below its start, so y 110 would be inside it.
    // White there means that it is hidden and not just moved.
    QCOMPARE(screen.pixelColor(250, 110), QColor(Qt::white));
}

// Starts a full GUI application, which the windows and pictures above need. The moc file is
// included below because the class with Q_OBJECT is defined in this source file.
QTEST_MAIN(tst_XPGControls)
#include "tst_xpgcontrols.moc"
