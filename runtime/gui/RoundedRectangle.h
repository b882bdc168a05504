/*
 * Adds two corner radii to a rectangle and takes it out of the shape layers.
 */
#pragma once

#include "gui/Rectangle.h"

namespace orvan {

class RoundedRectangle : public Rectangle
{
    Q_OBJECT
    Q_PROPERTY(int radiusX READ getRadiusX WRITE setRadiusX NOTIFY radiusChanged)
    Q_PROPERTY(int radiusY READ getRadiusY WRITE setRadiusY NOTIFY radiusChanged)

public:
    explicit RoundedRectangle(QObject* parent = nullptr);

    // Drawn by its own template: its corners are paths.
    bool isLayerShape() const override { return false; }

    void setRadiusX(int radius);
    void setRadiusY(int radius);
    int getRadiusX() const { return radiusX; }
    int getRadiusY() const { return radiusY; }

signals:
    // One signal serves both properties, so emitting it makes bindings to either radius evaluate
    // again.
    void radiusChanged();

private:
    int radiusX = 0;
    int radiusY = 0;
};

} // namespace orvan
