#pragma once

#include "gui/input/GUIConstantValueAction.h"

namespace orvan {

// A tag write whose value arrives at run time (an entered text): setTagValue() takes the
// value and writes it at once.
class GUIVariableValueAction : public GUIConstantValueAction
{
    Q_OBJECT

public:
    GUIVariableValueAction(const QString& tagName, GUIActionType type, const QVariant& value,
                           const QString& condition, QObject* parent = nullptr);

public slots:
    void setTagValue(const QVariant& value);
};

} // namespace orvan
