/*
 * Builds the tag-writing script once, at construction, and hands it to the base class; the tag,
 * write type and value are kept only for the getters.
 */
#include "gui/LampConstantValueAction.h"

#include "gui/GUIConstantValueAction.h"

namespace orvan {

LampConstantValueAction::LampConstantValueAction(const QString& tag, LampBitSwitchActionType actionType,
                                                 QVariant constant, const QString& condition, QObject* parent)
    : LampScriptAction(GUIConstantValueAction::writeScript(tag, constant), condition, parent)
    , tagName(tag)
    , type(actionType)
    , value(constant)
{
}

} // namespace orvan
