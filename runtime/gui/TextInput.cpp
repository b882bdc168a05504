/*
 * Keeps a field's settings and moves its text both ways. Tag values arrive through setTagValue()
 * and setText(), while typed entries arrive through enter(), which checks them, passes them on
 * with textEntered() and then replaces the shown text. The limits are read afresh at each entry.
 */
#include "gui/TextInput.h"

#include "gui/GUIFactory.h"
#include "logging/RuntimeLogging.h"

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

// An invalid QVariant converts to an empty string, so it empties the field.
void TextInput::setTagValue(const QVariant& value)
{
    setText(value.toString());
}

bool TextInput::enter(const QString& entered)
{
    // Any other data type, including an empty one, skips both the number check and the limits.
    if (dataType == QLatin1String("number") || dataType == QLatin1String("bool")) {
        bool ok = false;
        const double number = entered.toDouble(&ok);
        if (!ok) {
            qCWarning(gui).noquote() << "Entry" << entered << "is not a number; not written";
            return false;
        }
        // The limits themselves are accepted: with 0 to 100, 100 passes and 100.5 is refused. A
        // limit that was not set converts to 0.
        if (minMaxEnabled && (number < minValue.toDouble() || number > maxValue.toDouble())) {
            qCWarning(gui).noquote() << "Entry" << entered << "is outside" << minValue.toString() << "to"
                                     << maxValue.toString() << "; not written";
            return false;
        }
    }
    // Emitted before the text is replaced, so a directly connected receiver still gets the old
    // text from getText().
    emit textEntered(entered);
    // The field shows the entry (or nothing, when cleared) until the tag's value comes back;
    // told every time, since the field's own typing is not this object's text.
    text = clearOnEnter ? QString() : entered;
    emit textChanged();
    // True means the entry was accepted and announced, not that a tag took it.
    return true;
}

} // namespace orvan
