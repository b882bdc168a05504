#pragma once

#include <QColor>
#include <QImage>
#include <QPointer>
#include <QPolygonF>
#include <QQuickItem>
#include <QTransform>

namespace orvan {

class GUIObject;

// What a shape layer paints for one shape in one frame, taken on the GUI thread.
struct ShapeDrawing
{
    enum Kind { Rectangle, Ellipse, Line, Polyline };

    Kind kind = Rectangle;
    // From the shape's item to the layer.
    QTransform transform;
    QSizeF size;
    QColor fill;
    QColor pen;
    qreal opacity = 1;
    bool active = false;
    // Ellipses and polylines are drawn into an image of their own, as a canvas or a
    // layer would draw them, at this offset in the item.
    QImage image;
    QPointF imageOffset;
    QPolygonF line;
    int lineWidth = 1;
    // Where it paints, in the layer's coordinates.
    QRectF bounds;
};

// The item of a rectangle, ellipse, line or polyline whose pixels a ShapeLayer of its parent
// paints. The item itself draws nothing: it keeps the object's geometry, visibility and
// rotation for touch and for the layer, and tells the layer when it looks different.
class PaintedShape : public QQuickItem
{
    Q_OBJECT
    Q_PROPERTY(QObject* object READ getObject WRITE setObject NOTIFY objectChanged)
    // True during the hidden half of a blink period.
    Q_PROPERTY(bool blinkPhase READ isBlinkPhase WRITE setBlinkPhase NOTIFY blinkPhaseChanged)

public:
    explicit PaintedShape(QQuickItem* parent = nullptr);

    QObject* getObject() const;
    void setObject(QObject* object);
    bool isBlinkPhase() const { return blinkPhase; }
    void setBlinkPhase(bool phase);

    // The item that stands among the other objects' items: this one, or the stand-in of a
    // delay-loaded object.
    QQuickItem* anchorItem() const;
    ShapeDrawing drawing(QQuickItem* layer);

signals:
    void objectChanged();
    void blinkPhaseChanged();
    // The shape looks different: the layer paints it again.
    void appearanceChanged();

protected:
    void itemChange(ItemChange change, const ItemChangeData& data) override;
    void geometryChanged(const QRectF& newGeometry, const QRectF& oldGeometry) override;

private slots:
    void objectPropertyChanged();

private:
    void followObject();
    void followAnchor();
    void attachToContainer();
    QImage cachedImage(ShapeDrawing& drawing);

    QPointer<GUIObject> object;
    ShapeDrawing::Kind kind = ShapeDrawing::Rectangle;
    bool blinkPhase = false;
    QPointer<QQuickItem> watchedAnchor;
    QMetaObject::Connection anchorConnection;
    // What the cached image was made from.
    struct ImageSource
    {
        QSizeF size;
        QColor fill;
        QColor pen;
        QPolygonF line;
        int lineWidth = 0;
        bool operator==(const ImageSource& other) const
        {
            return size == other.size && fill == other.fill && pen == other.pen && line == other.line
                && lineWidth == other.lineWidth;
        }
    };
    QImage image;
    ImageSource imageSource;
};

} // namespace orvan
