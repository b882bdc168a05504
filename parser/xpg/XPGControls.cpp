// Controls: the "ControlBase" header, the dispatch by "ControlType", and what the animation and
// touch controls share (their target, condition script, security gate, subscriptions, key codes).

#include "KeyCodes.h"
#include "LegacyXPGParser.h"
#include "ParserLogging.h"

#include "gui/GUIObject.h"
#include "gui/input/GUIScriptAction.h"
#include "scripts/Script.h"
#include "scripts/ScriptManager.h"
#include "security/SecurityManager.h"
#include "security/WriteOrigin.h"
#include "tags/Subscription.h"
#include "tags/SubscriptionFactory.h"

#include <QPointer>

namespace orvan {

// Builds the table on the first call and returns the same one from then on. The handlers come in
// two member-function signatures, and the two adapters below wrap both into the single
// ControlHandler shape, so parseControlBase can call any entry the same way. A new kind of control
// needs one more row here.
const QVector<QPair<QString, LegacyXPGParser::ControlHandler>>& LegacyXPGParser::controlHandlers()
{
    using P = LegacyXPGParser;
    using H = ControlHeader;
    using AnimationHandler = void (P::*)(const QDomNode&, int);
    using TouchHandler = void (P::*)(const QDomNode&, int, int, int);
    // Passes on only the object index: a condition id or level in the header of such a control
    // never reaches its handler.
    const auto animation = [](AnimationHandler handler) -> ControlHandler {
        return [handler](P& p, const QDomNode& d, const H& h) { (p.*handler)(d, h.objectIndex); };
    };
    // The three arguments are all int, so swapping two of them would still compile; the order is
    // object index, condition id, level.
    const auto touch = [](TouchHandler handler) -> ControlHandler {
        return [handler](P& p, const QDomNode& d, const H& h) {
            (p.*handler)(d, h.objectIndex, h.conditionId, h.level);
        };
    };
    // In the order the kinds are compared; the first equal name wins.
    static const QVector<QPair<QString, ControlHandler>> handlers = {
        { QStringLiteral("AnimationControl"), animation(&P::parseAnimationControlDetails) },
        { QStringLiteral("MoveVertical"), animation(&P::parseMoveVerticalDetails) },
        { QStringLiteral("MoveHorizontal"), animation(&P::parseMoveHorizontalDetails) },
        { QStringLiteral("SizeVertical"), animation(&P::parseSizeVerticalDetails) },
        { QStringLiteral("SizeHorizontal"), animation(&P::parseSizeHorizontalDetails) },
        { QStringLiteral("Blink"), animation(&P::parseBlinkDetails) },
        { QStringLiteral("Rotate"), animation(&P::parseRotateDetails) },
        { QStringLiteral("Script"), touch(&P::parseScriptDetails) },
        { QStringLiteral("Show"), animation(&P::parseShowDetails) },
        { QStringLiteral("Color"), animation(&P::parseColorDetails) },
        { QStringLiteral("OpenPage"), touch(&P::parseOpenPageDetails) },
        { QStringLiteral("ClosePage"), touch(&P::parseClosePageDetails) },
        { QStringLiteral("TagValueControl"), animation(&P::parseTagValueControlDetails) },
        { QStringLiteral("TagWrite"), touch(&P::parseTagWriteDetails) },
        { QStringLiteral("Momentary"), touch(&P::parseMomentaryDetails) },
        { QStringLiteral("StringValueControl"), animation(&P::parseStringValueControlDetails) },
        { QStringLiteral("DataEntry"), touch(&P::parseDataEntryDetails) },
        { QStringLiteral("StringEntry"), touch(&P::parseStringEntryDetails) },
        { QStringLiteral("KeyInput"), touch(&P::parseKeyInputDetails) },
        { QStringLiteral("PagelinkNumber"), animation(&P::parsePagelinkNumberDetails) },
        { QStringLiteral("PagelinkVisible"), animation(&P::parsePagelinkVisibleDetails) },
        { QStringLiteral("PagelinkPositionX"), animation(&P::parsePagelinkPositionXDetails) },
        { QStringLiteral("PagelinkPositionY"), animation(&P::parsePagelinkPositionYDetails) },
    };
    return handlers;
}

// Reads the attributes common to the kinds from the control element itself and leaves its first
// child to the matching handler. A type that equals no name in the table falls out of the loop,
// and the control is dropped without a warning.
void LegacyXPGParser::parseControlBase(const QDomNode& control)
{
    ControlHeader header;
    header.conditionId = parseIntAttribute(control, QStringLiteral("ControlConditionID"));
    header.objectIndex = parseIntAttribute(control, QStringLiteral("ControlObjectIndex"));
    header.level = parseIntAttribute(control, QStringLiteral("ControlLevel"));
    const QString type = parseAttribute(control, QStringLiteral("ControlType"));

    for (const auto& entry : controlHandlers()) {
        // The comparison is exact and case-sensitive. "Blink", for example, fails against five
        // names, matches the sixth and runs parseBlinkDetails with the first child and the object
        // index.
        if (entry.first == type) {
            entry.second(*this, control.firstChild(), header);
            return;
        }
    }
}

// Gives an empty string both for "no condition" and for an id that no script answers to, so a
// caller cannot tell the two apart.
QString LegacyXPGParser::findConditionScript(int conditionId) const
{
    // -1 marks a control without a condition and skips the lookup.
    if (conditionId == -1)
        return QString();
    const Script* script = findCommandScript(conditionId);
    return script ? script->getScript() : QString();
}

// Runs act on a touch only if the level allows it. The check is made at every touch, not while
// parsing, so a change of user takes effect on controls already built. The connection ends when
// either object or context is destroyed.
void LegacyXPGParser::connectTouchGate(GUIObject* object, TouchSignal signal, QObject* context, int level,
                                       std::function<void()> act)
{
    if (!object) {
        qCWarning(XPGParser).noquote() << pageName << ": a control has no object to touch; it does nothing";
        return;
    }
    // The lambda outlives this call, so it captures copies and a guarded pointer instead of the
    // parser. If the security manager is destroyed, the pointer turns null and the rule for a
    // missing manager applies.
    QPointer<SecurityManager> security = securityManager;
    const QString page = pageName;
    const QString name = object->getName();
    // With no security manager, level 0 passes, while level 1 is refused and logged with a current
    // level of 0.
    QObject::connect(object, signal, context, [security, level, page, name, act = std::move(act)] {
        // Without a security manager only what everyone may use is allowed.
        const bool allowed = security ? security->permissionCheck(level) : level <= 0;
        if (!allowed) {
            qCWarning(XPGParser).noquote() << page + QLatin1Char(':') + name
                                           << ": touch refused, it needs security level" << level
                                           << "and the current user has"
                                           << (security ? security->currentLevel() : 0);
            // The panel offers a login for it.
            if (security)
                security->reportRefusedTouch(level, page, name);
            return;
        }
        // What the action writes is the operator's, on this page and object.
        const WriteOriginScope origin(
            WriteOrigin::operatorAction(security ? security->currentUserName() : QString(), page, name));
        // Must run while origin is still in scope, since that object is destroyed when the lambda
        // returns.
        act();
    });
}

// Joins the two halves of a touch: the gate triggers the action, and the action's signals reach
// the script manager. With a null object only the first half is left out.
void LegacyXPGParser::wireAction(GUIObject* object, TouchSignal signal, GUIScriptAction* action, int level,
                                 RunOperation run)
{
    QPointer<GUIScriptAction> guarded = action;
    connectTouchGate(object, signal, action, level, [guarded] {
        if (guarded)
            guarded->trigger();
    });
    connectActionToScripts(action, run);
}

// With no script manager nothing is connected here, and triggering the action starts no script
// through this path.
void LegacyXPGParser::connectActionToScripts(GUIScriptAction* action, RunOperation run)
{
    if (!scriptManager)
        return;
    // A local copy lets the lambdas capture the manager without the parser. It is also the context
    // of both connections, so they end with it and the raw pointer is not used afterwards.
    ScriptManager* manager = scriptManager;
    QObject::connect(action, &GUIScriptAction::runCmd, manager,
                     [manager, run](const QString& script, const QString& condition) {
                         manager->runInLane(run, script, condition);
                     });
    // The same forwarding for actions that carry a value, which goes along as a fourth argument.
    QObject::connect(action, &GUIScriptAction::runCmdWithValue, manager,
                     [manager, run](const QString& script, const QString& condition, const QVariant& value) {
                         manager->runInLane(run, script, condition, value);
                     });
}

QObject* LegacyXPGParser::createSubscription(const QString& type, const QString& tagName)
{
    // Throws a QString, which a handler for std::exception does not catch.
    if (!subscriptionFactory)
        throw QStringLiteral("LegacyXPGParser not initialized correctly");
    return subscriptionFactory->create(type, tagName);
}

// Only logs; leaving the control out is up to the caller.
void LegacyXPGParser::warnControlSkipped(const GUIObject& object, const QString& what) const
{
    qCWarning(XPGParser).noquote() << pageName << ":" << object.getName() << ": control" << what
                                   << "cannot be built and is skipped";
}

// The attribute holding the tag index is the caller's choice, as its name can differ between
// controls. Neither lookup is checked here; connectTouchGate copes with a null object, other users
// must test it themselves.
LegacyXPGParser::ControlTarget LegacyXPGParser::parseControlTarget(const QDomNode& details,
                                                                   const QString& tagIndexAttribute, int objectIndex)
{
    ControlTarget target;
    target.tagName = findTagNameByIndex(parseIntAttribute(details, tagIndexAttribute));
    target.object = findGUIObjectByIndex(objectIndex);
    return target;
}

int LegacyXPGParser::parseKeyCode(const QString& keyName) const
{
    // A name missing from the table yields the space key, with no warning.
    return keyCodesByName().value(keyName, Qt::Key_Space);
}

} // namespace orvan
