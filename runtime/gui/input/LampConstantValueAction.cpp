/*
 * Pairs the write script of GUIConstantValueAction with a lamp's value. An invalid constant
 * becomes a null string, so trigger() still takes the path with a value.
 */
#include "gui/input/LampConstantValueAction.h"

#include "gui/input/GUIConstantValueAction.h"

namespace orvan {

LampConstantValueAction::LampConstantValueAction(const QString& tag, LampBitSwitchActionType actionType,
                                                 QVariant constant, const QString& condition, QObject* parent)
    : LampScriptAction(GUIConstantValueAction::writeScript(tag), condition, parent)
    , tagName(tag)
    , type(actionType)
{
    setArgument(constant.isValid() ? constant : QVariant(QString()));
}

} // namespace orvan
