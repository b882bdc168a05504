/*
 * Registers the keyboard with the GUI factory, adding no behaviour itself.
 */
#include "gui/Keyboard.h"

#include "gui/GUIFactory.h"

namespace orvan {

ORVAN_REGISTER_GUI_OBJECT("keyboard", Keyboard, "Keyboard")

Keyboard::Keyboard(QObject* parent)
    : AbstractKeyboard(parent)
{
}

} // namespace orvan
