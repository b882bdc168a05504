/*
 * Stores the corners, end points and radii of an arc. The point and radius setters share the
 * signal shapeChanged and send it just when the value differs, so setting the same value again
 * does not disturb its listeners.
 */
#include "gui/Arc.h"

#include "gui/GUIFactory.h"

namespace orvan {

ORVAN_REGISTER_GUI_OBJECT("arc", Arc, "Arc")

Arc::Arc(QObject* parent)
    : GUIObject(parent)
{
    setBackgroundColor(Qt::transparent);
}

void Arc::setStartCorner(Corner corner)
{
    // No signal goes out here, as the corners are not properties.
    startCorner = corner;
}

void Arc::setEndCorner(Corner corner)
{
    endCorner = corner;
}

void Arc::setStartPoint(const QPoint& point)
{
    if (startPoint == point)
        return;
    startPoint = point;
    emit shapeChanged();
}

void Arc::setEndPoint(const QPoint& point)
{
    if (endPoint == point)
        return;
    endPoint = point;
    emit shapeChanged();
}

void Arc::setRadiusX(int radius)
{
    if (radiusX == radius)
        return;
    radiusX = radius;
    emit shapeChanged();
}

void Arc::setRadiusY(int radius)
{
    if (radiusY == radius)
        return;
    radiusY = radius;
    emit shapeChanged();
}

} // namespace orvan
