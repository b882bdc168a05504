#pragma once

#include "gui/GUIScriptAction.h"

#include <QVariant>

namespace orvan {

// Write types of tag-write actions, as the page files number them. Every type writes the
// action's value; the number is kept for the object that needs to tell them apart.
enum GUIActionType : int { MomentaryWrite = 4 };

// Writes a value to a tag through the script runtime: "tag.setTag('<tag>', <value>);" with
// the tag name as a string literal and the value as a number or a string literal.
class GUIConstantValueAction : public GUIScriptAction
{
    Q_OBJECT

public:
    GUIConstantValueAction(const QString& tagName, GUIActionType type, QVariant value,
                           const QString& condition, QObject* parent = nullptr);

    QString getTagName() const { return tagName; }
    GUIActionType getType() const { return type; }
    QVariant getValue() const { return value; }

    static QString writeScript(const QString& tagName, const QVariant& value);

protected:
    void setValue(const QVariant& newValue);

private:
    QString tagName;
    GUIActionType type;
    QVariant value;
};

} // namespace orvan
