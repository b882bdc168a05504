/*
 * Keeps a line's ends as ShapePoints and works out their drawn positions from the object's current
 * size at each read, so no scaled copy can go stale.
 */
#include "gui/Line.h"

#include "gui/GUIFactory.h"

namespace orvan {

ORVAN_REGISTER_GUI_OBJECT("line", Line, "Line")

Line::Line(QObject* parent)
    : GUIObject(parent)
{
    setBackgroundColor(Qt::transparent);
    // A resize moves the drawn points without changing the stored ones, so bindings to them must
    // be told to read again.
    connect(this, &GUIObject::widthChanged, this, &Line::shapeChanged);
    connect(this, &GUIObject::heightChanged, this, &Line::shapeChanged);
}

void Line::setStartPoint(const ShapePoint& point)
{
    startPoint = point;
    emit shapeChanged();
}

void Line::setEndPoint(const ShapePoint& point)
{
    endPoint = point;
    emit shapeChanged();
}

void Line::setLineWidth(int width)
{
    if (lineWidth == width)
        return;
    lineWidth = width;
    emit lineWidthChanged();
}

QPointF Line::getStartPointF() const
{
    return startPoint.pointFor(size());
}

QPointF Line::getEndPointF() const
{
    return endPoint.pointFor(size());
}

} // namespace orvan
