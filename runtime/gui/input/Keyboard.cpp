/*
 * Opens the text keyboard with the tag value's plain string form, with no formatter in between.
 */
#include "gui/input/Keyboard.h"

#include "gui/GUIFactory.h"

namespace orvan {

ORVAN_REGISTER_GUI_OBJECT("keyboard", Keyboard, "Keyboard")

Keyboard::Keyboard(QObject* parent)
    : AbstractKeyboard(parent)
{
}

void Keyboard::setTagValue(const QVariant& value)
{
    setCurrentValue(value.toString());
}

} // namespace orvan
