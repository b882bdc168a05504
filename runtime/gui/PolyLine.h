#pragma once

#include "gui/Line.h"

#include <QList>
#include <QVariantList>

namespace orvan {

// A polyline or polygon: from the start point through every point of the list.
class PolyLine : public Line
{
    Q_OBJECT
    Q_PROPERTY(QVariantList points READ getPointList NOTIFY shapeChanged)

public:
    explicit PolyLine(QObject* parent = nullptr);

    void setPoints(const QList<ShapePoint>& points);
    QList<ShapePoint> getPoints() const { return points; }
    // The points as the template draws them (QPointF values, scaled with the object).
    QVariantList getPointList() const;

private:
    QList<ShapePoint> points;
};

} // namespace orvan
