/*
 * Keeps one item in step with a GUI object and hands the layer that paints it a snapshot of its
 * look. Changes of the object arrive through its notify signals, update position, size and
 * visibility, and go on as appearanceChanged; the layer answers by calling drawing() for its next
 * frame. A change of parent takes another path and asks the container's ShapeLayerSet to group its
 * shapes again. The kind found in setObject() decides the margin, the line points and whether an
 * image is cached.
 */
#include "gui/PaintedShape.h"

#include "gui/DelayedItem.h"
#include "gui/Ellipse.h"
#include "gui/PolyLine.h"
#include "gui/ShapeLayerSet.h"
#include "gui/ShapePainting.h"

#include <QMetaMethod>
#include <QtQml>

namespace {

void registerPaintedShape()
{
    qmlRegisterType<orvan::PaintedShape>("Orvan.Gui", 1, 0, "PaintedShape");
}

} // namespace

// Runs when the application object is constructed, so QML loaded after that finds the type.
Q_COREAPP_STARTUP_FUNCTION(registerPaintedShape)

namespace orvan {

namespace {

// An ellipse's item is one pixel larger on every side, so its outline is not cut.
constexpr int EllipseMargin = 1;

// PolyLine has to be tested before Line: it derives from Line, so the other order would draw a
// polyline as a line from start to end.
ShapeDrawing::Kind kindOf(const GUIObject* object)
{
    if (qobject_cast<const PolyLine*>(object))
        return ShapeDrawing::Polyline;
    if (qobject_cast<const Line*>(object))
        return ShapeDrawing::Line;
    if (qobject_cast<const Ellipse*>(object))
        return ShapeDrawing::Ellipse;
    return ShapeDrawing::Rectangle;
}

// Empty when the object is no Line. A polyline with three points in its list gives four here, as
// the start point comes first.
QPolygonF linePoints(const GUIObject* object, ShapeDrawing::Kind kind)
{
    QPolygonF points;
    const auto* line = qobject_cast<const Line*>(object);
    if (!line)
        return points;
    points << line->getStartPointF();
    if (kind == ShapeDrawing::Line) {
        points << line->getEndPointF();
        return points;
    }
    const QSizeF size(object->getWidth(), object->getHeight());
    // The cast holds because kindOf() gives a Line object the kind Polyline only after a cast to
    // PolyLine succeeded.
    const QList<ShapePoint> list = static_cast<const PolyLine*>(line)->getPoints();
    for (const ShapePoint& point : list)
        points << point.pointFor(size);
    return points;
}

} // namespace

PaintedShape::PaintedShape(QQuickItem* parent)
    : QQuickItem(parent)
{
}

QObject* PaintedShape::getObject() const
{
    return object;
}

void PaintedShape::setObject(QObject* value)
{
    // Anything that is not a GUIObject counts as null and detaches the item from its object.
    auto* guiObject = qobject_cast<GUIObject*>(value);
    if (object == guiObject)
        return;
    if (object)
        disconnect(object, nullptr, this, nullptr);
    object = guiObject;
    if (object) {
        kind = kindOf(object);
        // Every property the shape shows has a notifying signal; any of them repaints it.
        const QMetaMethod changed = metaObject()->method(metaObject()->indexOfSlot("objectPropertyChanged()"));
        const QMetaObject* type = object->metaObject();
        // The count includes inherited properties. Several properties may share one notify signal,
        // and the unique connection keeps the slot from running once for each of them.
        for (int i = 0; i < type->propertyCount(); ++i) {
            const QMetaProperty property = type->property(i);
            if (property.hasNotifySignal())
                connect(object, property.notifySignal(), this, changed, Qt::UniqueConnection);
        }
        // Values set before the connections were made sent no signal here, so they are read now.
        followObject();
    }
    emit objectChanged();
}

// Needs no appearanceChanged of its own: when the phase shows or hides the item, itemChange()
// reports it.
void PaintedShape::setBlinkPhase(bool phase)
{
    if (blinkPhase == phase)
        return;
    blinkPhase = phase;
    followObject();
    emit blinkPhaseChanged();
}

void PaintedShape::objectPropertyChanged()
{
    followObject();
    // A new colour changes neither geometry nor visibility, so only this signal tells the layer
    // about it.
    emit appearanceChanged();
}

void PaintedShape::followObject()
{
    if (!object)
        return;
    // An ellipse at x 10 with width 40 gets an item at x 9 with width 42.
    const int margin = kind == ShapeDrawing::Ellipse ? EllipseMargin : 0;
    setPosition(QPointF(object->getX() - margin, object->getY() - margin));
    setSize(QSizeF(object->getWidth() + 2 * margin, object->getHeight() + 2 * margin));
    setVisible(object->isVisible() && !blinkPhase);
}

QQuickItem* PaintedShape::anchorItem() const
{
    QQuickItem* parent = parentItem();
    return qobject_cast<DelayedItem*>(parent) ? parent : const_cast<PaintedShape*>(this);
}

void PaintedShape::itemChange(ItemChange change, const ItemChangeData& data)
{
    QQuickItem::itemChange(change, data);
    switch (change) {
    case ItemParentHasChanged:
        // Without a parent the shape is its own anchor and has no container, so nothing is
        // scheduled.
        followAnchor();
        attachToContainer();
        break;
    case ItemVisibleHasChanged:
    case ItemOpacityHasChanged:
        emit appearanceChanged();
        break;
    default:
        break;
    }
}

void PaintedShape::geometryChanged(const QRectF& newGeometry, const QRectF& oldGeometry)
{
    QQuickItem::geometryChanged(newGeometry, oldGeometry);
    // The item paints nothing itself, so a move or a new size shows only once the layer paints
    // again.
    emit appearanceChanged();
}

// A delay-loaded shape stands among the others through its stand-in: when that moves, the
// shape goes with it to the layers of its new parent.
void PaintedShape::followAnchor()
{
    QQuickItem* anchor = anchorItem();
    if (anchor == watchedAnchor)
        return;
    disconnect(anchorConnection);
    watchedAnchor = anchor;
    // When the shape is its own anchor, itemChange() already hears of a new parent.
    if (anchor != this)
        anchorConnection = connect(anchor, &QQuickItem::parentChanged, this, &PaintedShape::attachToContainer);
}

void PaintedShape::attachToContainer()
{
    if (QQuickItem* container = anchorItem()->parentItem())
        ShapeLayerSet::of(container)->scheduleRegroup();
}

// Takes everything the layer needs, so that painting does not go back to the object.
ShapeDrawing PaintedShape::drawing(QQuickItem* layer)
{
    ShapeDrawing drawing;
    drawing.kind = kind;
    drawing.size = size();
    drawing.transform = itemTransform(layer, nullptr);
    QQuickItem* container = anchorItem()->parentItem();
    for (QQuickItem* item = this; item && item != container; item = item->parentItem())
        drawing.opacity *= item->opacity();
    QRectF local(QPointF(0, 0), drawing.size);
    if (object) {
        drawing.fill = object->getBackgroundColor();
        drawing.pen = object->getBorderColor();
        drawing.active = object->isActive();
        if (kind == ShapeDrawing::Line || kind == ShapeDrawing::Polyline) {
            drawing.line = linePoints(object, kind);
            drawing.lineWidth = static_cast<const Line*>(object.data())->getLineWidth();
            // The stroke reaches beyond the points: with line width 3 the area grows by 5 on every
            // side.
            local |= drawing.line.boundingRect().adjusted(-drawing.lineWidth - 2, -drawing.lineWidth - 2,
                                                          drawing.lineWidth + 2, drawing.lineWidth + 2);
        }
        if (kind == ShapeDrawing::Ellipse || kind == ShapeDrawing::Polyline) {
            // Colours, line and width must be set by now, as the cache compares them; the call
            // also sets the image offset used next.
            drawing.image = cachedImage(drawing);
            local |= QRectF(drawing.imageOffset, QSizeF(drawing.image.size()));
        }
    }
    drawing.bounds = drawing.transform.mapRect(local).adjusted(-1, -1, 1, 1);
    return drawing;
}

// Remade only when what it shows changes: a moving or blinking shape keeps its image.
QImage PaintedShape::cachedImage(ShapeDrawing& drawing)
{
    const ImageSource source { drawing.size, drawing.fill, drawing.pen, drawing.line, drawing.lineWidth };
    // A null image is made again even when its source is the same, which covers the first call.
    const bool changed = image.isNull() || !(source == imageSource);
    imageSource = source;
    if (kind == ShapeDrawing::Polyline) {
        // Worked out even when the image is kept, because every new drawing starts with offset
        // zero.
        const QRectF area = ShapePainting::polylineArea(drawing.size, drawing.line, drawing.lineWidth);
        drawing.imageOffset = area.topLeft();
        if (changed)
            image = ShapePainting::polylineImage(area, drawing.line, drawing.fill, drawing.pen, drawing.lineWidth);
    } else if (changed) {
        // Takes the margin off again: an item 42 wide holds an ellipse 40 wide.
        const QSizeF inner(drawing.size.width() - 2 * EllipseMargin, drawing.size.height() - 2 * EllipseMargin);
        image = ShapePainting::ellipseImage(inner, drawing.fill, drawing.pen);
    }
    return image;
}

} // namespace orvan
