/*
 * Stores the two corner radii separately but reports both through radiusChanged(). A setter given
 * the value already held returns without a signal, so giving both radii new values emits it twice.
 */
#include "gui/RoundedRectangle.h"

#include "gui/GUIFactory.h"

namespace orvan {

ORVAN_REGISTER_GUI_OBJECT("roundedrectangle", RoundedRectangle, "RoundedRectangle")

RoundedRectangle::RoundedRectangle(QObject* parent)
    : Rectangle(parent)
{
}

void RoundedRectangle::setRadiusX(int radius)
{
    if (radiusX == radius)
        return;
    radiusX = radius;
    emit radiusChanged();
}

void RoundedRectangle::setRadiusY(int radius)
{
    if (radiusY == radius)
        return;
    radiusY = radius;
    emit radiusChanged();
}

} // namespace orvan
