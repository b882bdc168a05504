/*
 * Adds a point list to a line, scaled at each read like the line's ends; one class and template
 * serve both polyline and polygon. Resizes are announced by the base class.
 */
#include "gui/PolyLine.h"

#include "gui/GUIFactory.h"

namespace orvan {

ORVAN_REGISTER_GUI_OBJECT("polyline", PolyLine, "Polyline")
ORVAN_REGISTER_GUI_OBJECT("polygon", PolyLine, "Polyline")

PolyLine::PolyLine(QObject* parent)
    : Line(parent)
{
}

void PolyLine::setPoints(const QList<ShapePoint>& list)
{
    points = list;
    emit shapeChanged();
}

QVariantList PolyLine::getPointList() const
{
    QVariantList list;
    list.reserve(points.size());
    const QSizeF objectSize = size();
    for (const ShapePoint& point : points)
        list.append(point.pointFor(objectSize));
    return list;
}

} // namespace orvan
