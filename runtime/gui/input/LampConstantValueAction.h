#pragma once

#include "gui/input/LampScriptAction.h"

#include <QVariant>

namespace orvan {

// Write types of a lamp's tag writes, as the page files number them (4: momentary). Every
// type writes the action's value; the number is kept for whoever needs to tell them apart.
enum LampBitSwitchActionType : int { LampMomentaryWrite = 4 };

// Writes a value to a tag through the script runtime, as GUIConstantValueAction does.
class LampConstantValueAction : public LampScriptAction
{
    Q_OBJECT

public:
    LampConstantValueAction(const QString& tagName, LampBitSwitchActionType type, QVariant value,
                            const QString& condition, QObject* parent = nullptr);

    QString getTagName() const { return tagName; }
    LampBitSwitchActionType getType() const { return type; }
    QVariant getValue() const { return getArgument(); }

private:
    QString tagName;
    LampBitSwitchActionType type;
};

} // namespace orvan
