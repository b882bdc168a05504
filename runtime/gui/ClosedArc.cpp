/*
 * Registers the closed arc by name; its state and setters come from Arc.
 */
#include "gui/ClosedArc.h"

#include "gui/GUIFactory.h"

namespace orvan {

ORVAN_REGISTER_GUI_OBJECT("closedarc", ClosedArc, "ClosedArc")

ClosedArc::ClosedArc(QObject* parent)
    : Arc(parent)
{
}

} // namespace orvan
