/*
 * Passes everything to GUIScriptAction and adds no behaviour of its own.
 */
#include "gui/input/LampScriptAction.h"

namespace orvan {

LampScriptAction::LampScriptAction(const QString& script, const QString& condition, QObject* parent)
    : GUIScriptAction(script, condition, parent)
{
}

} // namespace orvan
