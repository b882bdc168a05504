#pragma once

#include "gui/GUIObject.h"
#include "gui/ShapePoint.h"

#include <QPointF>

namespace orvan {

// A straight line in its object's box, drawn in the border colour.
class Line : public GUIObject
{
    Q_OBJECT
    Q_PROPERTY(QPointF startPoint READ getStartPointF NOTIFY shapeChanged)
    Q_PROPERTY(QPointF endPoint READ getEndPointF NOTIFY shapeChanged)
    Q_PROPERTY(int lineWidth READ getLineWidth WRITE setLineWidth NOTIFY lineWidthChanged)

public:
    explicit Line(QObject* parent = nullptr);

    bool isLayerShape() const override { return true; }

    void setStartPoint(const ShapePoint& point);
    void setEndPoint(const ShapePoint& point);
    void setLineWidth(int width);
    ShapePoint getStartPoint() const { return startPoint; }
    ShapePoint getEndPoint() const { return endPoint; }
    int getLineWidth() const { return lineWidth; }

    // Where the template draws the points: scaled with the object's current size.
    QPointF getStartPointF() const;
    QPointF getEndPointF() const;

signals:
    void shapeChanged();
    void lineWidthChanged();

protected:
    QSizeF size() const { return QSizeF(getWidth(), getHeight()); }

private:
    ShapePoint startPoint;
    ShapePoint endPoint;
    int lineWidth = 1;
};

} // namespace orvan
