#include "gui/input/GUIConstantValueAction.h"

#include "gui/input/ScriptLiteral.h"

namespace orvan {

GUIConstantValueAction::GUIConstantValueAction(const QString& tag, GUIActionType actionType, QVariant constant,
                                               const QString& condition, QObject* parent)
    : GUIScriptAction(writeScript(tag), condition, parent)
    , tagName(tag)
    , type(actionType)
{
    setValue(constant);
}

QString GUIConstantValueAction::writeScript(const QString& tagName)
{
    return QStringLiteral("tag.setTag(") + scriptStringLiteral(tagName) + QStringLiteral(", value);");
}

void GUIConstantValueAction::setValue(const QVariant& newValue)
{
    // A null value still travels as one, so the write is never a script without its value.
    setArgument(newValue.isValid() ? newValue : QVariant(QString()));
}

} // namespace orvan
