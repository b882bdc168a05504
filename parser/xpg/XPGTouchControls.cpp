// Touch controls: an object that runs a script, opens or closes a page, writes a tag, writes
// while pressed, opens a keypad or keyboard whose entry goes to a tag, or sends a key.

#include "LegacyXPGParser.h"

#include "gui/GUIConstantValueAction.h"
#include "gui/GUIFactory.h"
#include "gui/GUIObject.h"
#include "gui/GUIScriptAction.h"
#include "gui/Keyboard.h"
#include "gui/Keypad.h"
#include "gui/Page.h"
#include "gui/ScriptLiteral.h"
#include "gui/TextFormatter.h"
#include "ParserLogging.h"
#include "scripts/Script.h"
#include "scripts/ScriptManager.h"
#include "security/SecurityManager.h"
#include "subscriptions/GUISubscription.h"
#include "subscriptions/Subscription.h"

#include <QPointer>
#include <QQuickItem>

#include <cmath>

namespace orvan {

namespace {

// Keypad and keyboard sizes by the entry's "Type".
struct DialogSize
{
    int width;
    int height;
};
constexpr DialogSize KeypadSizes[] = { { 360, 300 }, { 480, 512 }, { 240, 220 } };
constexpr DialogSize KeyboardSizes[] = { { 500, 220 }, { 660, 370 }, { 320, 160 } };

// "Recipe.Page.XPG" names the page "recipe".
QString pageNameOfFile(const QString& text)
{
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
    wireAction(object, &GUIObject::pressed, action, level, &ScriptManager::runCmd);
    // The tags the script reads stay current while the page is open.
    const QStringList usedTags = command->getUsedTags();
    for (const QString& tagName : usedTags)
        subscriptions.append(new Subscription(tagName, nullptr, nullptr));
}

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
    wireAction(object, &GUIObject::pressed, action, level, &ScriptManager::runCmdInThreadPool);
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
    wireAction(object, &GUIObject::pressed, action, level, &ScriptManager::runCmdInThreadPool);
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
    wireAction(object, &GUIObject::pressed, down, level, &ScriptManager::runCmdSequentially);
    wireAction(object, &GUIObject::released, up, level, &ScriptManager::runCmdSequentially);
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

    // The entry goes into the script as a number, so only a plain finite number is written.
    const auto script = [](const QString& tag, const QString& entered) -> QString {
        bool ok = false;
        const double number = entered.toDouble(&ok);
        if (!ok || !std::isfinite(number)) {
            qCWarning(XPGParser).noquote() << "Keypad entry" << entered << "for tag" << tag
                                           << "is not a number; nothing is written";
            return QString();
        }
        return QStringLiteral("tag.setTag(%1, %2);").arg(scriptStringLiteral(tag), entered);
    };
    connectEntryDialog(*keypad, object, tagName, level, script, condition);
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

    // The whole text is one string literal: quotes, backslashes and line breaks are escaped.
    const auto script = [](const QString& tag, const QString& entered) {
        return QStringLiteral("tag.setTag(%1, %2);").arg(scriptStringLiteral(tag), scriptStringLiteral(entered));
    };
    connectEntryDialog(*keyboard, object, tagName, level, script, condition);
}

void LegacyXPGParser::connectEntryDialog(AbstractKeyboard& dialog, GUIObject* object, const QString& tagName,
                                         int level,
                                         std::function<QString(const QString& tagName, const QString& entered)> script,
                                         const QString& condition)
{
    QPointer<AbstractKeyboard> guarded = &dialog;
    connectTouchGate(object, &GUIObject::pressed, &dialog, level, [guarded] {
        if (guarded)
            guarded->open();
    });

    if (scriptManager) {
        ScriptManager* manager = scriptManager;
        AbstractKeyboard* entry = &dialog;
        QObject::connect(&dialog, &AbstractKeyboard::submitted, manager,
                         [manager, entry, tagName, script = std::move(script), condition] {
                             const QString text = script(tagName, entry->getEnteredText());
                             if (!text.isEmpty())
                                 manager->runCmdInThreadPool(text, condition);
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
    wireAction(object, &GUIObject::pressed, action, level, &ScriptManager::runCmd);
}

} // namespace orvan
