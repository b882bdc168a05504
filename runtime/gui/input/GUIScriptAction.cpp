/*
 * Hands the script and condition to whatever is connected each time it is triggered, choosing the
 * signal by whether a value is set.
 */
#include "gui/input/GUIScriptAction.h"

namespace orvan {

GUIScriptAction::GUIScriptAction(const QString& scriptText, const QString& conditionText, QObject* parent)
    : QObject(parent)
    , script(scriptText)
    , condition(conditionText)
{
}

void GUIScriptAction::trigger()
{
    if (argument.isValid())
        emit runCmdWithValue(script, condition, argument);
    else
        emit runCmd(script, condition);
}

} // namespace orvan
