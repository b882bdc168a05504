#pragma once

#include "gui/PaintedShape.h"

class QPainter;

namespace orvan {

// The pixels of the shapes a ShapeLayer paints, made as the shapes' own templates make
// them: rectangles and frames from filled rectangles, ellipses and polylines drawn into an
// image of their own first, lines stroked in place.
namespace ShapePainting {

// Draws the shape with the painter's transform and opacity taken as the layer's.
void paint(QPainter& painter, const ShapeDrawing& drawing);

// The image of an ellipse one pixel larger than size on every side, its outline of width 1.
QImage ellipseImage(const QSizeF& size, const QColor& fill, const QColor& pen);
// Where a polyline's image lies in its item: every point with room for the stroke.
QRectF polylineArea(const QSizeF& size, const QPolygonF& points, int lineWidth);
QImage polylineImage(const QRectF& area, const QPolygonF& points, const QColor& fill, const QColor& pen,
                     int lineWidth);

} // namespace ShapePainting

} // namespace orvan
