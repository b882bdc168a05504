#pragma once

#include <QPointF>
#include <QSizeF>

#include <cmath>

namespace orvan {

// A point of a line or polyline in its object's coordinates, with the same position as a
// fraction of the object's size so the shape can follow the object when it is resized.
class ShapePoint
{
public:
    ShapePoint() = default;
    ShapePoint(int x, int y)
        : xValue(x), yValue(y)
    {
    }

    void setXRatio(double ratio) { xRatioValue = ratio; }
    void setYRatio(double ratio) { yRatioValue = ratio; }
    int x() const { return xValue; }
    int y() const { return yValue; }
    double xRatio() const { return xRatioValue; }
    double yRatio() const { return yRatioValue; }

    // The point for an object of the given size: by ratio where the ratio is finite (a
    // zero-width or zero-height object gives none), else the point as given.
    QPointF pointFor(const QSizeF& size) const
    {
        return QPointF(std::isfinite(xRatioValue) ? xRatioValue * size.width() : xValue,
                       std::isfinite(yRatioValue) ? yRatioValue * size.height() : yValue);
    }

    bool operator==(const ShapePoint& other) const
    {
        return xValue == other.xValue && yValue == other.yValue;
    }

private:
    int xValue = 0;
    int yValue = 0;
    double xRatioValue = NAN;
    double yRatioValue = NAN;
};

} // namespace orvan
