// Touch controls: an object that runs a script, opens or closes a page, writes a tag, writes
// while pressed, opens a keypad or keyboard whose entry goes to a tag, or sends a key.

#include "LegacyXPGParser.h"

#include "gui/input/GUIConstantValueAction.h"
#include "gui/GUIFactory.h"
#include "gui/GUIObject.h"
#include "gui/input/GUIScriptAction.h"
#include "gui/input/Keyboard.h"
#include "gui/input/Keypad.h"
#include "gui/Page.h"
#include "gui/input/ScriptLiteral.h"
#include "gui/TextFormatter.h"
#include "ParserLogging.h"
#include "scripts/Script.h"
#include "scripts/ScriptManager.h"
#include "security/SecurityManager.h"
#include "security/WriteOrigin.h"
#include "subscriptions/GUISubscription.h"
#include "tags/Subscription.h"

#include <QPointer>
#include <QQuickItem>


namespace orvan {

namespace {

// Keypad and keyboard sizes by the entry's "Type".
struct DialogSize
{
    int width;
    int height;
};
// Both tables are indexed by the entry's "Type", 0 to 2. applyDialogSize checks that range with a
// fixed bound, so a size added here needs the bound raised and a counterpart in the other table.
constexpr DialogSize KeypadSizes[] = { { 360, 300 }, { 480, 512 }, { 240, 220 } };
constexpr DialogSize KeyboardSizes[] = { { 500, 220 }, { 660, 370 }, { 320, 160 } };

// "Recipe.Page.XPG" names the page "recipe".
QString pageNameOfFile(const QString& text)
{
    // Splitting keeps empty parts, so even an empty text gives a list with one element and first()
    // has something to return. A name without a dot comes back whole, in lower case.
    return text.toLower().split(QLatin1Char('.')).first();
}

} // namespace

void LegacyXPGParser::parseScriptDetails(const QDomNode& details, int objectIndex, int conditionId, int level)
{
    const int commandIndex = parseIntAttribute(details, QStringLiteral("CommandIndex"));
    GUIObject* object = findGUIObjectByIndex(objectIndex);
    if (!object)
        return;
    const Script* command = findCommandScript(commandIndex);
    if (!command)
        return;
    auto* action = new GUIScriptAction(command->getScript(), findConditionScript(conditionId), object);
    wireAction(object, &GUIObject::pressed, action, level, ScriptManager::OwnThread);
    // The tags the script reads stay current while the page is open.
    const QStringList usedTags = command->getUsedTags();
    for (const QString& tagName : usedTags)
        subscriptions.append(new Subscription(tagName, nullptr, nullptr));
}

// Passes only the start of the call, up to the opening bracket; parsePageActionDetails adds the
// page name and the closing bracket.
void LegacyXPGParser::parseOpenPageDetails(const QDomNode& details, int objectIndex, int conditionId, int level)
{
    parsePageActionDetails(details, objectIndex, conditionId, level, QStringLiteral("page.openPage("));
}

void LegacyXPGParser::parseClosePageDetails(const QDomNode& details, int objectIndex, int conditionId, int level)
{
    parsePageActionDetails(details, objectIndex, conditionId, level, QStringLiteral("page.closePage("));
}

void LegacyXPGParser::parsePageActionDetails(const QDomNode& details, int objectIndex, int conditionId, int level,
                                             const QString& function)
{
    GUIObject* object = findGUIObjectByIndex(objectIndex);
    if (!object)
        return;
    const QString condition = findConditionScript(conditionId);
    // The page name is a script string literal, so no file text can end it and run as script.
    const QString script = function + scriptStringLiteral(pageNameOfFile(parseAttribute(details, QStringLiteral("Text"))))
        + QStringLiteral(");");
    auto* action = new GUIScriptAction(script, condition, object);
    wireAction(object, &GUIObject::pressed, action, level, ScriptManager::ThreadPool);
}

void LegacyXPGParser::parseTagWriteDetails(const QDomNode& details, int objectIndex, int conditionId, int level)
{
    GUIObject* object = findGUIObjectByIndex(objectIndex);
    if (!object)
        return;
    const QString tagName = findTagNameByIndex(parseIntAttribute(details, QStringLiteral("PointIndex")));
    const int type = parseIntAttribute(details, QStringLiteral("WriteType"));
    const QString value = parseAttribute(details, QStringLiteral("WriteValue"));
    auto* action = new GUIConstantValueAction(tagName, GUIActionType(type), QVariant(value),
                                              findConditionScript(conditionId), object);
    wireAction(object, &GUIObject::pressed, action, level, ScriptManager::ThreadPool);
}

void LegacyXPGParser::parseMomentaryDetails(const QDomNode& details, int objectIndex, int conditionId, int level)
{
    GUIObject* object = findGUIObjectByIndex(objectIndex);
    if (!object)
        return;
    const QString tagName = findTagNameByIndex(parseIntAttribute(details, QStringLiteral("PointIndex")));
    const QString downValue = parseAttribute(details, QStringLiteral("DownValue"));
    const QString upValue = parseAttribute(details, QStringLiteral("UpValue"));
    const QString condition = findConditionScript(conditionId);
    auto* down = new GUIConstantValueAction(tagName, MomentaryWrite, QVariant(downValue), condition, object);
    auto* up = new GUIConstantValueAction(tagName, MomentaryWrite, QVariant(upValue), condition, object);
    wireAction(object, &GUIObject::pressed, down, level, ScriptManager::Sequential);
    wireAction(object, &GUIObject::released, up, level, ScriptManager::Sequential);
}

void LegacyXPGParser::parseDataEntryDetails(const QDomNode& details, int objectIndex, int conditionId, int level)
{
    const int type = parseIntAttribute(details, QStringLiteral("Type"));
    const QString title = parseAttribute(details, QStringLiteral("Title"));
    const QString description = parseAttribute(details, QStringLiteral("Desc"));
    const QString minValue = parseAttribute(details, QStringLiteral("MinVal"));
    const QString maxValue = parseAttribute(details, QStringLiteral("MaxVal"));
    const int xOffset = parseIntAttribute(details, QStringLiteral("XOffset"));
    const int yOffset = parseIntAttribute(details, QStringLiteral("YOffset"));
    const QString tagName = findTagNameByIndex(parseIntAttribute(details, QStringLiteral("PointIndex")));
    TextFormatter formatter;
    formatter.setTotalDigitNum(parseIntAttribute(details, QStringLiteral("FullLength")));
    formatter.setDecimalDigitNum(parseIntAttribute(details, QStringLiteral("FloatLength")));
    formatter.setShowHexadecimal(parseFlagAttribute(details, QStringLiteral("HexaForm")));
    GUIObject* object = findGUIObjectByIndex(objectIndex);
    const QString condition = findConditionScript(conditionId);

    auto* keypad = createObjectAs<Keypad>(QStringLiteral("keypad"), *pageItem);
    applyDialogSize(*keypad, type, true);
    keypad->setTextFormatter(formatter);
    keypad->setHeader(title);
    keypad->setSubheader(description);
    keypad->setMin(QVariant(minValue));
    keypad->setMax(QVariant(maxValue));
    keypad->setX(xOffset);
    keypad->setY(yOffset);
    keypad->setObjectParentItem(pageItem);

    // The keypad submits only a finite number inside its limits; the tag reads it by its type.
    connectEntryDialog(*keypad, object, tagName, level, condition);
}

void LegacyXPGParser::parseStringEntryDetails(const QDomNode& details, int objectIndex, int conditionId, int level)
{
    const int type = parseIntAttribute(details, QStringLiteral("Type"));
    const QString title = parseAttribute(details, QStringLiteral("Title"));
    const QString description = parseAttribute(details, QStringLiteral("Desc"));
    const QString tagName = findTagNameByIndex(parseIntAttribute(details, QStringLiteral("PointIndex")));
    const int xOffset = parseIntAttribute(details, QStringLiteral("XOffset"));
    const int yOffset = parseIntAttribute(details, QStringLiteral("YOffset"));
    GUIObject* object = findGUIObjectByIndex(objectIndex);
    const QString condition = findConditionScript(conditionId);

    auto* keyboard = createObjectAs<Keyboard>(QStringLiteral("keyboard"), *pageItem);
    applyDialogSize(*keyboard, type, false);
    keyboard->setHeader(title);
    keyboard->setSubheader(description);
    keyboard->setX(xOffset);
    keyboard->setY(yOffset);
    keyboard->setObjectParentItem(pageItem);

    connectEntryDialog(*keyboard, object, tagName, level, condition);
}

void LegacyXPGParser::connectEntryDialog(AbstractKeyboard& dialog, GUIObject* object, const QString& tagName,
                                         int level, const QString& condition)
{
    QPointer<AbstractKeyboard> guarded = &dialog;
    connectTouchGate(object, &GUIObject::pressed, &dialog, level, [guarded] {
        if (guarded)
            guarded->open();
    });

    if (scriptManager) {
        ScriptManager* manager = scriptManager;
        AbstractKeyboard* entry = &dialog;
        QPointer<SecurityManager> security = securityManager;
        const QString where = pageName;
        const QString objectName = object ? object->getName() : QString();
        // The entered text is the write's value, never part of its script.
        QObject::connect(&dialog, &AbstractKeyboard::submitted, manager,
                         [manager, entry, script = GUIConstantValueAction::writeScript(tagName), condition, security,
                          where, objectName] {
                             // The entered value is the operator's write, on this page and object.
                             const WriteOriginScope origin(WriteOrigin::operatorAction(
                                 security ? security->currentUserName() : QString(), where, objectName));
                             manager->runInLane(ScriptManager::ThreadPool, script, condition,
                                                QVariant(entry->getEnteredText()));
                         });
    }
    if (page)
        QObject::connect(page, &Page::closing, &dialog, &AbstractKeyboard::close);
    // A dialog opened with a level closes when the user who had it is gone (logout, idle).
    if (securityManager && level > 0) {
        SecurityManager* security = securityManager;
        QObject::connect(security, &SecurityManager::userChanged, &dialog, [security, level, guarded] {
            if (guarded && !security->permissionCheck(level))
                guarded->close();
        });
    }
    if (object)
        QObject::connect(&dialog, &AbstractKeyboard::activeChanged, object, &GUIObject::setActive);

    connectKeyboards(&dialog);
    keyboards.append(&dialog);

    createGUISubscription<GUISubscription>(QStringLiteral("keyboard"), tagName, dialog);
}

void LegacyXPGParser::applyDialogSize(AbstractKeyboard& dialog, int type, bool keypad)
{
    // A type outside the tables leaves the dialog at the size it already has. Type 1, for example,
    // gives a keypad 480 by 512 and a keyboard 660 by 370.
    if (type < 0 || type > 2)
        return;
    const DialogSize& size = keypad ? KeypadSizes[type] : KeyboardSizes[type];
    dialog.setWidth(size.width);
    dialog.setHeight(size.height);
}

void LegacyXPGParser::parseKeyInputDetails(const QDomNode& details, int objectIndex, int conditionId, int level)
{
    const QString keyName = parseAttribute(details, QStringLiteral("KeyCode"));
    GUIObject* object = findGUIObjectByIndex(objectIndex);
    const QString condition = findConditionScript(conditionId);
    const QString script = QStringLiteral("keyboard.sendKeyEvent(") + QString::number(parseKeyCode(keyName))
        + QStringLiteral(");");
    // Without an object the action belongs to the page; nothing can touch it.
    auto* action = new GUIScriptAction(script, condition, object ? static_cast<QObject*>(object) : page);
    wireAction(object, &GUIObject::pressed, action, level, ScriptManager::OwnThread);
}

} // namespace orvan
