/*
 * Defines a plain constructor and passes the class to the factory macro.
 */
#include "gui/Rectangle.h"

#include "gui/GUIFactory.h"

namespace orvan {

ORVAN_REGISTER_GUI_OBJECT("Rectangle", Rectangle, "Rectangle")

Rectangle::Rectangle(QObject* parent)
    : GUIObject(parent)
{
}

} // namespace orvan
