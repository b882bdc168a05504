#pragma once

#include "gui/input/GUIScriptAction.h"

namespace orvan {

// When a lamp action runs: on the press (0) or on the release (1) of the lamp.
enum LampSwitchActionTrigger : int { LampPressed = 0, LampReleased = 1 };

// A script action of a switch lamp; it hands its script on like any GUI script action.
class LampScriptAction : public GUIScriptAction
{
    Q_OBJECT

public:
    LampScriptAction(const QString& script, const QString& condition, QObject* parent = nullptr);
};

} // namespace orvan
