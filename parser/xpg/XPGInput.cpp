// Data input objects: a text field whose entry is written to a tag before its command script
// runs, and the linking of a page's keypads and keyboards so that one is open at a time.

#include "LegacyXPGParser.h"

#include "gui/input/AbstractKeyboard.h"
#include "gui/input/GUIScriptAction.h"
#include "gui/input/GUIVariableValueAction.h"
#include "gui/input/TextInput.h"
#include "scripts/Script.h"
#include "scripts/ScriptManager.h"
#include "tags/Subscription.h"

#include <QMetaType>

namespace orvan {

namespace {

// What the field accepts, by the type of the tag it writes; empty for no setting.
QString inputDataType(int typeId)
{
    switch (typeId) {
    case QMetaType::Bool:
        return QStringLiteral("bool");
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::UChar:
    case QMetaType::Float:
    case QMetaType::SChar:
        return QStringLiteral("number");
    case QMetaType::QString:
        return QStringLiteral("string");
    default:
        return QString();
    }
}

// False only for an empty text, "0" or "false" in any letter case.
bool variantFlag(const QString& text)
{
    return QVariant(text).toBool();
}

QVariant limitValue(double limit, int typeId)
{
    QVariant value(limit);
    // A conversion the type refuses leaves the value as it was.
    value.convert(typeId);
    return value;
}

} // namespace

GUIObject* LegacyXPGParser::parseInputDataObjectDetails(const QDomNode& details, QQuickItem& parentItem, int x, int y,
                                                        int w, int h, int index)
{
    auto* input = placeObjectAs<TextInput>(QStringLiteral("textinput"), parentItem, x, y, w, h, index);
    const int tagIndex = parseIntAttribute(details, QStringLiteral("PointIdx"));
    const int typeId = findTagDataTypeByIndex(tagIndex);

    const bool limited = variantFlag(parseAttribute(details, QStringLiteral("MaxMin")));
    input->setMinMaxEnabled(limited);
    if (limited) {
        const double minimum = parseDoubleAttribute(details, QStringLiteral("Minimum"));
        const double maximum = parseDoubleAttribute(details, QStringLiteral("Maximum"));
        input->setMinValue(limitValue(minimum, typeId));
        input->setMaxValue(limitValue(maximum, typeId));
    }
    input->setEnableBorder(parseAttribute(details, QStringLiteral("Edge")) == QLatin1String("false"));
    input->setBorderColor(parseColorAttribute(details, QStringLiteral("LineColor")));
    input->setIsPasswordField(parseFlagAttribute(details, QStringLiteral("Password")));
    input->setClearOnEnter(parseFlagAttribute(details, QStringLiteral("EndClear")));
    const int commandIndex = parseIntAttribute(details, QStringLiteral("CommandIndex"));
    const QString dataType = inputDataType(typeId);
    if (!dataType.isEmpty())
        input->setDataType(dataType);

    parseBaseTextBackgroundHelper(details, *input);
    parseBaseTextHelper(details, *input);

    // The write is connected first, so it reaches the script runtime before the command
    // script that may read the tag.
    const QString tagName = findTagNameByIndex(tagIndex);
    if (!tagName.isEmpty()) {
        auto* write = new GUIVariableValueAction(tagName, MomentaryWrite, QVariant(QString()), QString(), input);
        QObject::connect(input, &TextInput::textEntered, write,
                         [write](const QString& text) { write->setTagValue(QVariant(text)); });
        connectActionToScripts(write, ScriptManager::Sequential);
    }

    if (const Script* command = findCommandScript(commandIndex)) {
        const int interlock = parseIntAttribute(details, QStringLiteral("InterLockIdx"));
        auto* action = new GUIScriptAction(command->getScript(), findConditionScript(interlock), input);
        QObject::connect(input, &TextInput::textEntered, action, &GUIScriptAction::trigger);
        connectActionToScripts(action, ScriptManager::Sequential);
        const QStringList usedTags = command->getUsedTags();
        for (const QString& usedTag : usedTags)
            subscriptions.append(new Subscription(usedTag, nullptr, nullptr));
    }
    return input;
}

void LegacyXPGParser::connectKeyboards(AbstractKeyboard* keyboard)
{
    for (AbstractKeyboard* other : qAsConst(keyboards)) {
        QObject::connect(keyboard, &AbstractKeyboard::opened, other, &AbstractKeyboard::close);
        QObject::connect(other, &AbstractKeyboard::opened, keyboard, &AbstractKeyboard::close);
    }
}

} // namespace orvan
