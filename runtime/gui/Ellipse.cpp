/*
 * Registers the ellipse type with the factory; its behaviour is GUIObject's.
 */
#include "gui/Ellipse.h"

#include "gui/GUIFactory.h"

namespace orvan {

ORVAN_REGISTER_GUI_OBJECT("ellipse", Ellipse, "Ellipse")

Ellipse::Ellipse(QObject* parent)
    : GUIObject(parent)
{
}

} // namespace orvan
