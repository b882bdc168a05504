/*
 * Registers Group under the name "group"; its construction adds nothing to GUIObject.
 */
#include "gui/Group.h"

#include "gui/GUIFactory.h"

namespace orvan {

ORVAN_REGISTER_GUI_OBJECT("group", Group, "Rectangle")

Group::Group(QObject* parent)
    : GUIObject(parent)
{
}

} // namespace orvan
