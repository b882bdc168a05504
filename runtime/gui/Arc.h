/*
 * Describes a quarter ellipse by two corners, two points and two radii, stored as given without
 * checking them against each other. The points and radii are properties that share one change
 * signal, while the corners have plain getters and setters.
 */
#pragma once

#include "gui/GUIObject.h"

#include <QPoint>

namespace orvan {

// A quarter of an ellipse drawn from corner to corner of its bounding box.
class Arc : public GUIObject
{
    Q_OBJECT
    Q_PROPERTY(QPoint startPoint READ getStartPoint WRITE setStartPoint NOTIFY shapeChanged)
    Q_PROPERTY(QPoint endPoint READ getEndPoint WRITE setEndPoint NOTIFY shapeChanged)
    Q_PROPERTY(int radiusX READ getRadiusX WRITE setRadiusX NOTIFY shapeChanged)
    Q_PROPERTY(int radiusY READ getRadiusY WRITE setRadiusY NOTIFY shapeChanged)

public:
    // The values run clockwise from the top left, so neighbours differ by one modulo 4: after
    // BottomLeft, 3, comes TopLeft, 0.
    enum Corner { TopLeft = 0, TopRight = 1, BottomRight = 2, BottomLeft = 3 };
    Q_ENUM(Corner)

    explicit Arc(QObject* parent = nullptr);

    void setStartCorner(Corner corner);
    void setEndCorner(Corner corner);
    void setStartPoint(const QPoint& point);
    void setEndPoint(const QPoint& point);
    void setRadiusX(int radius);
    void setRadiusY(int radius);
    Corner getStartCorner() const { return startCorner; }
    Corner getEndCorner() const { return endCorner; }
    QPoint getStartPoint() const { return startPoint; }
    QPoint getEndPoint() const { return endPoint; }
    int getRadiusX() const { return radiusX; }
    int getRadiusY() const { return radiusY; }

signals:
    // Does not tell which of the four properties changed; moving both points sends it twice.
    void shapeChanged();

private:
    Corner startCorner = TopLeft;
    Corner endCorner = TopLeft;
    QPoint startPoint;
    QPoint endPoint;
    int radiusX = 0;
    int radiusY = 0;
};

} // namespace orvan
