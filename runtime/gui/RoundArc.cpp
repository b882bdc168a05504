/*
 * Stores what closes the slice. Setting a different connecting point emits shapeChanged() once the
 * new value is in place.
 */
#include "gui/RoundArc.h"

#include "gui/GUIFactory.h"

namespace orvan {

ORVAN_REGISTER_GUI_OBJECT("roundarc", RoundArc, "RoundArc")

RoundArc::RoundArc(QObject* parent)
    : Arc(parent)
{
}

void RoundArc::setConnectingCorner(Arc::Corner corner)
{
    connectingCorner = corner;
}

void RoundArc::setConnectingPoint(const QPoint& point)
{
    if (connectingPoint == point)
        return;
    connectingPoint = point;
    emit shapeChanged();
}

} // namespace orvan
