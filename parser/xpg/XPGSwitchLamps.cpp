// Switch lamps: a push button and an indicator in one, listed apart from the page's objects.
// Up to four tags choose the state, each state has its bitmap from the switch-lamp library
// and its text, and touches run actions on press and on release behind the security gate.

#include "LegacyXPGParser.h"
#include "ParserLogging.h"

#include "gui/GUIFactory.h"
#include "gui/ImageProperties.h"
#include "gui/ImageProvider.h"
#include "gui/Lamp.h"
#include "gui/input/LampConstantValueAction.h"
#include "gui/input/LampOperationAction.h"
#include "gui/input/LampScriptAction.h"
#include "gui/input/ScriptLiteral.h"
#include "scripts/Script.h"
#include "scripts/ScriptManager.h"
#include "strings/StringGroup.h"
#include "strings/StringTable.h"
#include "subscriptions/LampMultiLanguageStringSubscription.h"
#include "subscriptions/LampStateSubscription.h"
#include "tags/Subscription.h"

#include <QQuickItem>
#include <QVariant>

#include <climits>

namespace orvan {

namespace {

// The lamp files' booleans: false for "", "0" and "false" in any case, true otherwise.
bool lampFlag(const QString& text)
{
    return QVariant(text).toBool();
}

// "FontStanding": bits 0-1 the horizontal, bits 2-3 the vertical alignment; 3 is the centre.
int horizontalAlignment(int standing)
{
    // Masking with 3 keeps the index within 0 to 3 whatever the file holds, so the table needs an
    // entry for each of the four values.
    static const int alignments[] = { Qt::AlignLeft, Qt::AlignHCenter, Qt::AlignRight, Qt::AlignHCenter };
    return alignments[standing & 3];
}

int verticalAlignment(int standing)
{
    static const int alignments[] = { Qt::AlignTop, Qt::AlignVCenter, Qt::AlignBottom, Qt::AlignVCenter };
    // The shift drops the horizontal bits. A standing of 9 is 1001 in binary: the low pair is 1,
    // centred horizontally, and the next pair is 2, at the bottom.
    return alignments[(standing >> 2) & 3];
}

// Maps the file's two type numbers to one mode. Lamp type 0 with subtype 0 or 1 gives mode 0 or 1,
// lamp type 1 with subtype 0 gives mode 2, and every other pair falls to mode 3, values the file
// should not hold included.
Lamp::StateMode stateMode(int subType, int lampType)
{
    if (lampType == 0 && (subType == 0 || subType == 1))
        return Lamp::StateMode(subType);
    if (subType == 0 && lampType == 1)
        return Lamp::StateMode(2);
    return Lamp::StateMode(3);
}

} // namespace

void LegacyXPGParser::parseSwitchLampList(QQuickItem& pageItem)
{
    // The search covers the whole document at any depth, so several lists may occur; their lamps
    // all get the same parent item.
    const QDomNodeList lists = document.elementsByTagName(QStringLiteral("SwitchLampObjInfos"));
    for (int i = 0; i < lists.count(); ++i)
        forEachChildNode(lists.item(i), [this, &pageItem](const QDomNode& info) { parseSwitchInfo(info, pageItem); });
}

// Builds one lamp in a fixed order: geometry and delays, then the state tags, the touch actions,
// the state images and the texts. The later steps rely on the earlier ones, as images take the
// lamp's size and warnings use its name.
void LegacyXPGParser::parseSwitchInfo(const QDomNode& info, QQuickItem& parentItem)
{
    const int height = parseIntAttribute(info, QStringLiteral("Height"));
    const int width = parseIntAttribute(info, QStringLiteral("Width"));
    const int left = parseIntAttribute(info, QStringLiteral("Left"));
    const int top = parseIntAttribute(info, QStringLiteral("Top"));
    const int delayTime = parseIntAttribute(info, QStringLiteral("DelayTime"));
    const bool useDisplayDelay = lampFlag(parseAttribute(info, QStringLiteral("UseDisplayDelay")));
    const int touchDelay = parseIntAttribute(info, QStringLiteral("TouchDelay"));
    const int touchType = parseIntAttribute(info, QStringLiteral("TouchType"));
    const bool useLamp = lampFlag(parseAttribute(info, QStringLiteral("UseLamp")));
    const bool noShape = lampFlag(parseAttribute(info, QStringLiteral("NoShape")));
    const int security = parseIntAttribute(info, QStringLiteral("TouchSecurity"));
    const int condition = parseIntAttribute(info, QStringLiteral("TouchCondition"));

    auto* lamp = createObjectAs<Lamp>(QStringLiteral("lamp"), parentItem);
    // The counter belongs to the parser, not to one list, so the numbers run on from one list to
    // the next.
    ++lampCount;
    // Lamps have no name in the file; this one says which lamp a warning is about.
    lamp->setName(QStringLiteral("lamp %1").arg(lampCount));
    lamp->setHeight(height);
    lamp->setWidth(width);
    lamp->setX(left);
    lamp->setY(top);
    lamp->setObjectParentItem(&parentItem);
    // The product is formed in 64 bits and then clamped, as an int could overflow. A DelayTime of
    // 5 gives 500, while 30000000 would give 3000000000 and is held at INT_MAX.
    lamp->setDelayInterval(int(qBound<qint64>(INT_MIN, qint64(delayTime) * 100, INT_MAX)));
    // The two attributes are added into a single value, so the lamp sees only their sum.
    lamp->setDelayType(Lamp::ActionDelayTypes(touchDelay + touchType));
    lamp->setEmptyImage(noShape);
    lamp->setShowDelay(useDisplayDelay);

    // Without UseLamp the lamp gets no state mode and no state tags, but its touch actions, images
    // and texts are still read below.
    if (useLamp) {
        int points[4];
        // Attribute numbers start at 1 and slots at 0: Point1Index fills slot 0 and Point4Index
        // slot 3.
        for (int place = 0; place < 4; ++place)
            points[place] = parseIntAttribute(info, QStringLiteral("Point%1Index").arg(place + 1));
        const int subType = parseIntAttribute(info, QStringLiteral("SubType"));
        const int lampType = parseIntAttribute(info, QStringLiteral("LampType"));
        lamp->setStateMode(stateMode(subType, lampType));
        for (int place = 0; place < 4; ++place) {
            // A negative index marks an unused slot and is passed over silently; an index of 0 or
            // more that the page does not list is warned about in findLampTagName.
            if (points[place] < 0)
                continue;
            const QString tagName = findLampTagName(
                *lamp, points[place], QStringLiteral("the state tag of Point%1Index").arg(place + 1));
            if (tagName.isEmpty())
                continue;
            // The slot number comes from the attribute, not from a count of the tags found. With
            // Point2Index at -1, the tag of Point3Index still gets index 2.
            if (auto* state = createGUISubscription<LampStateSubscription>(QStringLiteral("lampstate"), tagName, *lamp))
                state->setIndex(place);
        }
    }

    const QDomElement element = info.toElement();
    // TouchCondition and TouchSecurity are read once per lamp and passed to the actions of both
    // press and release. Only the first child element of each name is used.
    parseDownTouchInfo(element.firstChildElement(QStringLiteral("DownTouchInfo")), *lamp, condition, security);
    parseUpTouchInfo(element.firstChildElement(QStringLiteral("UpTouchInfo")), *lamp, condition, security);
    // Has to come after the lamp's width and height are set, because parseStatus copies them into
    // the image.
    parseStatusCount(element.firstChildElement(QStringLiteral("StatusCount")), *lamp);
    parseTextObjectCount(element.firstChildElement(QStringLiteral("TextObjectCount")), *lamp);
}

void LegacyXPGParser::parseDownTouchInfo(const QDomNode& touchInfo, Lamp& lamp, int condition, int security)
{
    parseTouchInfo(touchInfo, lamp, LampPressed, condition, security);
}

void LegacyXPGParser::parseUpTouchInfo(const QDomNode& touchInfo, Lamp& lamp, int condition, int security)
{
    parseTouchInfo(touchInfo, lamp, LampReleased, condition, security);
}

void LegacyXPGParser::parseTouchInfo(const QDomNode& touchInfo, Lamp& lamp, LampSwitchActionTrigger trigger,
                                     int condition, int security)
{
    // One touch element may hold several actions; each child is dispatched separately with the
    // same trigger, condition and security.
    forEachChildNode(touchInfo, [&](const QDomNode& action) { parseControlType(action, lamp, trigger, condition, security); });
}

void LegacyXPGParser::parseControlType(const QDomNode& action, Lamp& lamp, LampSwitchActionTrigger trigger,
                                       int condition, int security)
{
    using Handler = void (LegacyXPGParser::*)(const QDomNode&, Lamp&, LampSwitchActionTrigger, int, int);
    // Built on the first call and shared by all parsers, which works because it holds member
    // function pointers and no object. A new kind of action needs an entry here and a handler of
    // this exact signature.
    static const QHash<QString, Handler> handlers = {
        { QStringLiteral("TagWriteDetails"), &LegacyXPGParser::parseLampTagWriteDetails },
        { QStringLiteral("WriteCalculationDetails"), &LegacyXPGParser::parseLampWriteCalculationDetails },
        { QStringLiteral("ScriptDetails"), &LegacyXPGParser::parseLampScriptDetails },
        { QStringLiteral("OpenPageDetails"), &LegacyXPGParser::parseLampOpenPageDetails },
        { QStringLiteral("KeyInputDetails"), &LegacyXPGParser::parseLampKeyInputDetails },
    };
    const QString name = action.nodeName();
    // Kept out of the table because its handler takes no trigger: it wires both press and release
    // itself.
    if (name == QLatin1String("MomentaryDetails")) {
        parseLampMomentaryDetails(action, lamp, condition, security);
        return;
    }
    // A name that is not in the table gives a null handler, and the node is ignored without a
    // warning.
    const Handler handler = handlers.value(name, nullptr);
    if (handler)
        (this->*handler)(action, lamp, trigger, condition, security);
}

void LegacyXPGParser::parseLampTagWriteDetails(const QDomNode& details, Lamp& lamp, LampSwitchActionTrigger trigger,
                                               int condition, int security)
{
    const int tagIndex = parseIntAttribute(details, QStringLiteral("PointIndex"));
    const int writeType = parseIntAttribute(details, QStringLiteral("WriteType"));
    const QString value = parseAttribute(details, QStringLiteral("WriteValue"));
    const QString tagName = findLampActionTagName(lamp, tagIndex, details);
    // No tag, no action: the rest of the lamp is still built.
    if (tagName.isEmpty())
        return;
    // WriteType is converted by number, so the values of LampBitSwitchActionType must keep
    // matching those in the file.
    auto* action = new LampConstantValueAction(tagName, LampBitSwitchActionType(writeType), QVariant(value),
                                               findConditionScript(condition), &lamp);
    wireLampAction(lamp, trigger, action, security, ScriptManager::ThreadPool);
}

void LegacyXPGParser::parseLampWriteCalculationDetails(const QDomNode& details, Lamp& lamp,
                                                       LampSwitchActionTrigger trigger, int condition, int security)
{
    const int operandIndex = parseIntAttribute(details, QStringLiteral("OffsetPointIndex"));
    const QString operandValue = parseAttribute(details, QStringLiteral("OffsetValue"));
    const int operation = parseIntAttribute(details, QStringLiteral("Operator"));
    const int targetIndex = parseIntAttribute(details, QStringLiteral("PointIndex"));
    const QString target = findLampActionTagName(lamp, targetIndex, details);
    if (target.isEmpty())
        return;
    // An operand index the page does not list (or -1) leaves the operand a value.
    const QString operandTag = findTagNameByIndex(operandIndex);
    // A listed operand tag wins over OffsetValue, which is then not used.
    const bool operandIsTag = !operandTag.isEmpty();
    // Tag name and plain value both travel as text in the same argument, so the flag has to tell
    // them apart. Index 7 listed as "Speed" passes "Speed" with true; index -1 with an OffsetValue
    // of "5" passes "5" with false.
    auto* action = new LampOperationAction(target, QVariant(operandIsTag ? operandTag : operandValue),
                                           LampOperationType(operation), operandIsTag, findConditionScript(condition),
                                           &lamp);
    wireLampAction(lamp, trigger, action, security, ScriptManager::ThreadPool);
}

// Since the trigger is not consulted, an element under both DownTouchInfo and UpTouchInfo yields
// two full pairs.
void LegacyXPGParser::parseLampMomentaryDetails(const QDomNode& details, Lamp& lamp, int condition, int security)
{
    const int tagIndex = parseIntAttribute(details, QStringLiteral("PointIndex"));
    const QString downValue = parseAttribute(details, QStringLiteral("DownValue"));
    const QString upValue = parseAttribute(details, QStringLiteral("UpValue"));
    const QString tagName = findLampActionTagName(lamp, tagIndex, details);
    // Checked before either action is made, so a momentary switch never gets a press write without
    // its release write.
    if (tagName.isEmpty())
        return;
    const QString conditionScript = findConditionScript(condition);
    // The pair acts on press and release wherever the element stands.
    auto* down = new LampConstantValueAction(tagName, LampMomentaryWrite, QVariant(downValue), conditionScript, &lamp);
    auto* up = new LampConstantValueAction(tagName, LampMomentaryWrite, QVariant(upValue), conditionScript, &lamp);
    // The trigger argument picks the signal, so wiring the release first does not make it act
    // first.
    wireLampAction(lamp, LampReleased, up, security, ScriptManager::ThreadPool);
    wireLampAction(lamp, LampPressed, down, security, ScriptManager::ThreadPool);
}

void LegacyXPGParser::parseLampScriptDetails(const QDomNode& details, Lamp& lamp, LampSwitchActionTrigger trigger,
                                             int condition, int security)
{
    const Script* command = findCommandScript(parseIntAttribute(details, QStringLiteral("CommandIndex")));
    // An unknown command index leaves the touch without this action, and no warning is given here.
    if (!command)
        return;
    auto* action = new LampScriptAction(command->getScript(), findConditionScript(condition), &lamp);
    wireLampAction(lamp, trigger, action, security, ScriptManager::ThreadPool);
    // The tags the script reads stay current while the page is open.
    const QStringList usedTags = command->getUsedTags();
    // Duplicates are not filtered: two actions whose scripts use the same tag add two
    // subscriptions.
    for (const QString& tagName : usedTags)
        subscriptions.append(new Subscription(tagName, nullptr, nullptr));
}

void LegacyXPGParser::parseLampOpenPageDetails(const QDomNode& details, Lamp& lamp, LampSwitchActionTrigger trigger,
                                               int condition, int security)
{
    const QString conditionScript = findConditionScript(condition);
    // Keeps what stands before the first dot, in lower case: "Main.XPG.xml" becomes "main".
    // Splitting an empty text still yields one empty part, so first() always has an element.
    const QString page = parseAttribute(details, QStringLiteral("Text")).split(QLatin1Char('.')).first().toLower();
    // The page name is a script string literal, so no file text can end it and run as script.
    auto* action = new LampScriptAction(QStringLiteral("page.openPage(%1);").arg(scriptStringLiteral(page)),
                                        conditionScript, &lamp);
    wireLampAction(lamp, trigger, action, security, ScriptManager::ThreadPool);
}

void LegacyXPGParser::parseLampKeyInputDetails(const QDomNode& details, Lamp& lamp, LampSwitchActionTrigger trigger,
                                               int condition, int security)
{
    const int code = parseKeyCode(parseAttribute(details, QStringLiteral("KeyCode")));
    // The code goes in as an integer, so unlike the page name above it needs no quoting.
    auto* action = new GUIScriptAction(QStringLiteral("keyboard.sendKeyEvent(%1);").arg(code),
                                       findConditionScript(condition), &lamp);
    // The only lamp action given OwnThread; the other handlers pass ThreadPool.
    wireLampAction(lamp, trigger, action, security, ScriptManager::OwnThread);
}

// Every lamp action passes through here, which makes it the one place where the trigger becomes a
// signal and the security level is handed on. Action classes must derive from GUIScriptAction to
// be accepted.
void LegacyXPGParser::wireLampAction(Lamp& lamp, LampSwitchActionTrigger trigger, GUIScriptAction* action,
                                     int security, RunOperation run)
{
    if (trigger == LampPressed)
        wireAction(&lamp, &GUIObject::pressed, action, security, run);
    else if (trigger == LampReleased)
        wireAction(&lamp, &GUIObject::released, action, security, run);
}

void LegacyXPGParser::parseStatusCount(const QDomNode& statusCount, Lamp& lamp)
{
    forEachChildNode(statusCount, [this, &lamp](const QDomNode& status) { parseStatus(status, lamp); });
}

void LegacyXPGParser::parseStatus(const QDomNode& status, Lamp& lamp)
{
    int state = parseIntAttribute(status, QStringLiteral("index"));
    const int imageNumber = parseIntAttribute(status, QStringLiteral("value"));
    // Both pointers are borrowed and may be null. The warning comes once for each state, and the
    // lamp keeps its tags, actions and texts.
    if (!switchLampImageProperties || !imageProvider) {
        warnLampPieceSkipped(lamp, QStringLiteral("the image of state %1 (no switch-lamp images)").arg(state));
        return;
    }
    // An image number the library does not hold leaves this state without a bitmap, silently.
    ImageProperties* image = switchLampImageProperties->value(imageNumber, nullptr);
    if (!image)
        return;
    // Shared by every lamp that shows this image: it carries the size of the last one.
    image->setWidth(lamp.getWidth());
    image->setHeight(lamp.getHeight());
    // Registered under its relative path, so states and lamps that show the same image register
    // the same key again.
    imageProvider->addImageProperties(image->getRelativeImagePath(), *image);
    lamp.addImageProperties(state, *image);
}

void LegacyXPGParser::parseTextObjectCount(const QDomNode& textObjectCount, Lamp& lamp)
{
    // Only children named TextObject are read, whereas parseStatusCount takes each child node it
    // is given.
    forEachChildElement(textObjectCount, QStringLiteral("TextObject"),
                        [this, &lamp](const QDomElement& textObject) { parseTextObject(textObject, lamp); });
}

void LegacyXPGParser::parseTextObject(const QDomNode& textObject, Lamp& lamp)
{
    const int state = parseIntAttribute(textObject, QStringLiteral("index"));
    const QString stringData = parseAttribute(textObject, QStringLiteral("StringData"));
    const QColor color = parseColorAttribute(textObject, QStringLiteral("FontColor"));
    const QString fontName = parseAttribute(textObject, QStringLiteral("FontName"));
    const bool bold = lampFlag(parseAttribute(textObject, QStringLiteral("FontWeight")));
    const bool italic = lampFlag(parseAttribute(textObject, QStringLiteral("FontItalic")));
    const bool underline = lampFlag(parseAttribute(textObject, QStringLiteral("FontUnderline")));
    const int fontSize = parseIntAttribute(textObject, QStringLiteral("FontSize"));
    const int standing = parseIntAttribute(textObject, QStringLiteral("FontStanding"));
    const int group = parseIntAttribute(textObject, QStringLiteral("StringGroupNo"));
    const int row = parseIntAttribute(textObject, QStringLiteral("StringIndex"));

    // The string table is used only when both numbers are 0 or more; group 2 with row -1 takes
    // StringData. Once the table is chosen there is no way back: an empty result from it is not
    // replaced by StringData.
    const QString text = group >= 0 && row >= 0 ? parseTextObjectStringTable(lamp, group, row, state) : stringData;
    // The text and its style are stored under the same state number, which is what ties them
    // together in the lamp.
    lamp.addText(state, text);
    lamp.addTextColor(state, color);
    lamp.addFontFamily(state, fontName);
    lamp.addBold(state, bold);
    lamp.addItalic(state, italic);
    lamp.addUnderline(state, underline);
    lamp.addFontSize(state, fontSize);
    lamp.addHorizontalAlignment(state, horizontalAlignment(standing));
    lamp.addVerticalAlignment(state, verticalAlignment(standing));
}

// Returns the text when it is fixed for the page's lifetime, and an empty string when it is
// missing or is to come from the language subscription.
QString LegacyXPGParser::parseTextObjectStringTable(Lamp& lamp, int group, int row, int state)
{
    if (!stringTable) {
        warnLampPieceSkipped(lamp, QStringLiteral("the string-table text of state %1 (no string table)").arg(state));
        return QString();
    }
    StringGroup* strings = stringTable->getStringGroup(group);
    // Unlike a missing table, a missing group gives an empty text without a warning.
    if (!strings)
        return QString();
    // With a single column or no selector tag there is no language to choose, so column 0 is read
    // now and no subscription is made.
    if (strings->getIsSingleColumn() || multiLanguageSelectorTagName.isEmpty())
        return strings->getString(row, 0);
    // The selector tag's subscription gives the state its text in the current language.
    if (auto* text = createGUISubscription<LampMultiLanguageStringSubscription>(
            QStringLiteral("lampmultilanguagestring"), multiLanguageSelectorTagName, lamp)) {
        text->setGroupIndex(group);
        text->setRowIndex(row);
        text->setStringTable(*stringTable);
        // One subscription serves one state, so a lamp with texts for three states in a
        // multi-column group gets three of them.
        text->setStateIndex(state);
    }
    return QString();
}

QString LegacyXPGParser::findLampTagName(const Lamp& lamp, int index, const QString& piece) const
{
    // Tested with contains rather than by an empty result, so a tag listed with an empty name
    // returns empty without the warning. Callers treat both cases alike and skip the piece.
    if (tagNames.contains(index))
        return tagNames.value(index);
    // The second arg call fills the lowest marker left, so piece must not contain a marker such as
    // %1 itself, or the index would land inside it.
    warnLampPieceSkipped(lamp, QStringLiteral("%1 (tag index %2 is not in the page's tag list)").arg(piece).arg(index));
    return QString();
}

QString LegacyXPGParser::findLampActionTagName(const Lamp& lamp, int index, const QDomNode& details) const
{
    // The element's own name identifies the action in the warning, as in "the TagWriteDetails
    // action".
    return findLampTagName(lamp, index, QStringLiteral("the %1 action").arg(details.nodeName()));
}

void LegacyXPGParser::warnLampPieceSkipped(const Lamp& lamp, const QString& what) const
{
    // Only logs; the caller does the skipping. For page "main" a line reads "main:lamp 3: the
    // TagWriteDetails action (tag index 9 is not in the page's tag list) is skipped".
    qCWarning(XPGParser).noquote() << pageName + QLatin1Char(':') + lamp.getName() + QLatin1String(":") << what
                                   << "is skipped";
}

} // namespace orvan
