#include "gui/input/TextInput.h"

#include "gui/GUIFactory.h"
#include "logging/RuntimeLogging.h"
#include "tags/TagDataType.h"

namespace orvan {

ORVAN_REGISTER_GUI_OBJECT("textinput", TextInput, "TextInput")

TextInput::TextInput(QObject* parent)
    : TextGUIObject(parent)
{
}

void TextInput::setMinMaxEnabled(bool enabled)
{
    minMaxEnabled = enabled;
}

void TextInput::setMinValue(const QVariant& value)
{
    minValue = value;
}

void TextInput::setMaxValue(const QVariant& value)
{
    maxValue = value;
}

void TextInput::setEnableBorder(bool enabled)
{
    enableBorder = enabled;
    emit settingsChanged();
}

void TextInput::setIsPasswordField(bool password)
{
    isPasswordField = password;
    emit settingsChanged();
}

void TextInput::setClearOnEnter(bool clear)
{
    clearOnEnter = clear;
}

void TextInput::setDataType(const QString& type)
{
    dataType = type;
    emit settingsChanged();
}

void TextInput::setText(const QString& value)
{
    if (text == value)
        return;
    text = value;
    emit textChanged();
}

QString TextInput::refuseEntry(const QString& entered) const
{
    if (dataType != QLatin1String("number") && dataType != QLatin1String("bool"))
        return QString();
    bool ok = false;
    const double number = TagDataType::numberFromText(entered, &ok);
    if (!ok)
        return QStringLiteral("is not a number");
    if (minMaxEnabled && (number < minValue.toDouble() || number > maxValue.toDouble()))
        return QStringLiteral("is outside %1 to %2").arg(minValue.toString(), maxValue.toString());
    return QString();
}

void TextInput::setTagValue(const QVariant& value)
{
    setText(value.toString());
}

bool TextInput::enter(const QString& entered)
{
    const QString refusal = refuseEntry(entered);
    if (!refusal.isEmpty()) {
        // A password field's entry is never logged: only which field refused and why.
        const QString shown = isPasswordField ? QStringLiteral("of ") + getName() : entered;
        qCWarning(gui).noquote() << "Entry" << shown << refusal << "; not written";
        return false;
    }
    emit textEntered(entered);
    // The field shows the entry (or nothing, when cleared) until the tag's value comes back;
    // told every time, since the field's own typing is not this object's text.
    text = clearOnEnter ? QString() : entered;
    emit textChanged();
    return true;
}

} // namespace orvan
