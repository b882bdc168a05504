#pragma once

#include "gui/input/GUIScriptAction.h"

#include <QVariant>

namespace orvan {

// Write types of tag-write actions, as the page files number them. Every type writes the
// action's value; the number is kept for the object that needs to tell them apart.
enum GUIActionType : int { MomentaryWrite = 4 };

// Writes a value to a tag through the script runtime: "tag.setTag('<tag>', value);" with the
// tag name as a string literal and the value handed to the script as its argument, exactly as
// the file or the operator gave it; the tag converts it by its own data type.
class GUIConstantValueAction : public GUIScriptAction
{
    Q_OBJECT

public:
    GUIConstantValueAction(const QString& tagName, GUIActionType type, QVariant value,
                           const QString& condition, QObject* parent = nullptr);

    QString getTagName() const { return tagName; }
    GUIActionType getType() const { return type; }
    QVariant getValue() const { return getArgument(); }

    static QString writeScript(const QString& tagName);

protected:
    void setValue(const QVariant& newValue);

private:
    QString tagName;
    GUIActionType type;
};

} // namespace orvan
