#include "gui/ShapePainting.h"

#include <QPainter>
#include <QPainterPath>
#include <QtMath>

namespace orvan {

namespace ShapePainting {

namespace {

// A frame of the given width inside rect and, within it, the fill, as a rectangle with a
// border is filled: a border is never more than half the side.
void fillFramed(QPainter& painter, const QRectF& rect, qreal borderWidth, const QColor& border, const QColor& fill)
{
    const qreal across = qMin(borderWidth, rect.width() * 0.5);
    const qreal down = qMin(borderWidth, rect.height() * 0.5);
    const QRectF inner = rect.adjusted(across, down, -across, -down);
    if (borderWidth > 0 && border.alpha() > 0) {
        painter.fillRect(QRectF(rect.left(), rect.top(), rect.width(), down), border);
        painter.fillRect(QRectF(rect.left(), rect.bottom() - down, rect.width(), down), border);
        painter.fillRect(QRectF(rect.left(), inner.top(), across, inner.height()), border);
        painter.fillRect(QRectF(rect.right() - across, inner.top(), across, inner.height()), border);
    }
    if (fill.alpha() > 0 && !inner.isEmpty())
        painter.fillRect(inner, fill);
}

QPen shapePen(const QColor& color, qreal width)
{
    QPen pen(color, width, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
    pen.setMiterLimit(2);
    return pen;
}

QPainterPath linePath(const QPolygonF& points)
{
    QPainterPath path;
    if (points.isEmpty())
        return path;
    path.moveTo(points.first());
    for (int i = 1; i < points.size(); ++i)
        path.lineTo(points.at(i));
    return path;
}

void strokeAndFill(QPainter& painter, const QPolygonF& points, const QColor& fill, const QColor& pen, qreal width)
{
    painter.setPen(width >= 0 && pen.alpha() > 0 ? shapePen(pen, width) : QPen(Qt::NoPen));
    painter.setBrush(fill.alpha() > 0 ? QBrush(fill) : QBrush(Qt::NoBrush));
    painter.drawPath(linePath(points));
}

QImage transparentImage(const QSize& size)
{
    QImage image(size.expandedTo(QSize(1, 1)), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

// A turned rectangle is drawn from an image of itself, smoothly transformed.
template<typename Fill>
void drawTurned(QPainter& painter, const QRectF& box, Fill fill)
{
    QImage image = transparentImage(box.size().toSize());
    QPainter imagePainter(&image);
    fill(imagePainter, QRectF(QPointF(0, 0), box.size()));
    imagePainter.end();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    painter.drawImage(box, image);
}

// Turned, an ellipse's image is filtered smoothly (as its canvas is) and a polyline's is not
// (as the layer of its template is not).
void drawImage(QPainter& painter, const ShapeDrawing& drawing)
{
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, drawing.kind == ShapeDrawing::Ellipse);
    painter.drawImage(QRectF(drawing.imageOffset, QSizeF(drawing.image.size())), drawing.image);
}

} // namespace

QImage ellipseImage(const QSizeF& size, const QColor& fill, const QColor& pen)
{
    QImage image = transparentImage(QSize(qCeil(size.width()) + 2, qCeil(size.height()) + 2));
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing, true);
    QPainterPath path;
    path.addEllipse(QRectF(QPointF(1, 1), size));
    painter.fillPath(path, fill);
    QPen outline(pen, 1, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
    outline.setMiterLimit(10);
    painter.strokePath(path, outline);
    return image;
}

QRectF polylineArea(const QSizeF& size, const QPolygonF& points, int lineWidth)
{
    const qreal margin = lineWidth + 2;
    QRectF box(QPointF(0, 0), size);
    for (const QPointF& point : points) {
        box.setLeft(qMin(box.left(), point.x()));
        box.setTop(qMin(box.top(), point.y()));
        box.setRight(qMax(box.right(), point.x()));
        box.setBottom(qMax(box.bottom(), point.y()));
    }
    return box.adjusted(-margin, -margin, margin, margin);
}

QImage polylineImage(const QRectF& area, const QPolygonF& points, const QColor& fill, const QColor& pen,
                     int lineWidth)
{
    QImage image = transparentImage(QSize(qCeil(area.width()), qCeil(area.height())));
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing, true);
    // Drawn upside down and turned back, as the layer that multisamples a polyline's
    // template draws it: the edges' shades depend on the direction the rasterizer goes.
    painter.translate(0, image.height());
    painter.scale(1, -1);
    painter.translate(-area.topLeft());
    strokeAndFill(painter, points, fill, pen, lineWidth);
    painter.end();
    return image.mirrored(false, true);
}

void paint(QPainter& painter, const ShapeDrawing& drawing)
{
    const QRectF box(QPointF(0, 0), drawing.size);
    switch (drawing.kind) {
    case ShapeDrawing::Rectangle:
        if (painter.transform().isRotating()) {
            drawTurned(painter, box, [&](QPainter& imagePainter, const QRectF& rect) {
                fillFramed(imagePainter, rect, 1, drawing.pen, drawing.fill);
            });
            break;
        }
        painter.setRenderHint(QPainter::Antialiasing, false);
        fillFramed(painter, box, 1, drawing.pen, drawing.fill);
        break;
    case ShapeDrawing::Ellipse:
        drawImage(painter, drawing);
        break;
    case ShapeDrawing::Polyline:
        drawImage(painter, drawing);
        break;
    case ShapeDrawing::Line: {
        // Kept within the path's box grown by the line width, on the pixel grid, where the
        // renderer keeps a line drawn by its template (a square cap may reach past it).
        const qreal margin = qMax(drawing.lineWidth, 1);
        const QRect area = painter.transform()
                               .mapRect(drawing.line.boundingRect().adjusted(-margin, -margin, margin, margin))
                               .toRect();
        painter.save();
        const QTransform transform = painter.transform();
        painter.resetTransform();
        painter.setClipRect(area, Qt::IntersectClip);
        painter.setTransform(transform);
        painter.setRenderHint(QPainter::Antialiasing, true);
        strokeAndFill(painter, drawing.line, Qt::transparent, drawing.pen, drawing.lineWidth);
        painter.restore();
        break;
    }
    }
    if (drawing.active) {
        painter.setRenderHint(QPainter::Antialiasing, false);
        fillFramed(painter, box, 3, QColor(0x7b, 0x9d, 0xd3), Qt::transparent);
    }
}

} // namespace ShapePainting

} // namespace orvan
