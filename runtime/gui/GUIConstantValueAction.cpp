/*
 * Keeps a tag write as script text, built from the tag name and value and run by the base class;
 * changing the value rebuilds the text so the two stay in step.
 */
#include "gui/GUIConstantValueAction.h"

#include "gui/ScriptLiteral.h"

namespace orvan {

// The script is built from the parameters because the base is constructed before tagName and
// value.
GUIConstantValueAction::GUIConstantValueAction(const QString& tag, GUIActionType actionType, QVariant constant,
                                               const QString& condition, QObject* parent)
    : GUIScriptAction(writeScript(tag, constant), condition, parent)
    , tagName(tag)
    , type(actionType)
    , value(constant)
{
}

QString GUIConstantValueAction::writeScript(const QString& tagName, const QVariant& value)
{
    return QStringLiteral("tag.setTag(") + scriptStringLiteral(tagName) + QStringLiteral(", ")
        + scriptValueLiteral(value) + QStringLiteral(");");
}

void GUIConstantValueAction::setValue(const QVariant& newValue)
{
    value = newValue;
    setScript(writeScript(tagName, value));
}

} // namespace orvan
