/*
 * Stores the incoming value as the action's argument before triggering, so the script reads the
 * new value and not the constructor's one.
 */
#include "gui/input/GUIVariableValueAction.h"

namespace orvan {

GUIVariableValueAction::GUIVariableValueAction(const QString& tagName, GUIActionType type, const QVariant& value,
                                               const QString& condition, QObject* parent)
    : GUIConstantValueAction(tagName, type, value, condition, parent)
{
}

void GUIVariableValueAction::setTagValue(const QVariant& value)
{
    setValue(value);
    trigger();
}

} // namespace orvan
