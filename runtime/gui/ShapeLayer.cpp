/*
 * Paints a list of shapes through one render node, using the QPainter of the software renderer. A
 * member's appearanceChanged only requests an update; updatePaintNode() then takes new snapshots
 * of the visible members, and the node paints from those copies in list order. With any other
 * graphics API the layer draws nothing.
 */
#include "gui/ShapeLayer.h"

#include "gui/PaintedShape.h"
#include "gui/ShapePainting.h"
#include "logging/RuntimeLogging.h"

#include <QPainter>
#include <QQuickWindow>
#include <QSGRenderNode>
#include <QSGRendererInterface>

namespace orvan {

namespace {

// Paints the layer's shapes with the software renderer's painter.
class ShapeLayerNode : public QSGRenderNode
{
public:
    explicit ShapeLayerNode(QQuickWindow* window)
        : window(window)
    {
    }

    void setDrawings(QVector<ShapeDrawing> list, const QRectF& area)
    {
        drawings = std::move(list);
        bounds = area;
        // Without this the scene graph would take the node as unchanged and keep the old picture.
        markDirty(QSGNode::DirtyMaterial);
    }

    void render(const RenderState* state) override
    {
        auto* painter = static_cast<QPainter*>(
            window->rendererInterface()->getResource(window, QSGRendererInterface::PainterResource));
        if (!painter)
            return;
        const QRegion* clip = state->clipRegion();
        if (clip && !clip->isEmpty())
            painter->setClipRegion(*clip, Qt::ReplaceClip); // before the transform: it is in window coordinates
        const QTransform base = matrix()->toTransform();
        for (const ShapeDrawing& drawing : qAsConst(drawings)) {
            // The left factor applies first: from item to layer, then from layer to window.
            // Setting the whole transform also drops that of the shape before.
            painter->setTransform(drawing.transform * base);
            painter->setOpacity(drawing.opacity * inheritedOpacity());
            ShapePainting::paint(*painter, drawing);
        }
    }

    StateFlags changedStates() const override { return {}; }
    // Promises to paint only inside rect(), so the bounds of the drawings have to cover all they
    // paint.
    RenderingFlags flags() const override { return BoundedRectRendering; }
    QRectF rect() const override { return bounds; }

private:
    QQuickWindow* window;
    QVector<ShapeDrawing> drawings;
    QRectF bounds;
};

} // namespace

ShapeLayer::ShapeLayer(QQuickItem* parent)
    : QQuickItem(parent)
{
    setObjectName(QStringLiteral("shapeLayer"));
    // Qt calls updatePaintNode() only for items with this flag.
    setFlag(ItemHasContents, true);
}

void ShapeLayer::setMembers(const QVector<PaintedShape*>& list)
{
    // Old connections go first, or a shape that stays a member would gain one more with each new
    // list.
    for (const QPointer<PaintedShape>& member : qAsConst(members)) {
        if (member)
            disconnect(member, nullptr, this, nullptr);
    }
    members.clear();
    for (PaintedShape* member : list) {
        members.append(member);
        connect(member, &PaintedShape::appearanceChanged, this, [this] { update(); });
    }
    update();
}

QVector<PaintedShape*> ShapeLayer::getMembers() const
{
    QVector<PaintedShape*> list;
    for (const QPointer<PaintedShape>& member : members) {
        if (member)
            list.append(member);
    }
    return list;
}

QSGNode* ShapeLayer::updatePaintNode(QSGNode* oldNode, UpdatePaintNodeData*)
{
    if (window()->rendererInterface()->graphicsApi() != QSGRendererInterface::Software) {
        // Shared by all layers, so the warning appears once per process.
        static bool warned = false;
        if (!warned)
            qCWarning(gui) << "Shape layers paint with the software renderer only; their shapes are not drawn";
        warned = true;
        delete oldNode;
        return nullptr;
    }
    auto* node = static_cast<ShapeLayerNode*>(oldNode);
    if (!node)
        node = new ShapeLayerNode(window());
    QVector<ShapeDrawing> drawings;
    drawings.reserve(members.size());
    QRectF area;
    for (const QPointer<PaintedShape>& member : qAsConst(members)) {
        // Hidden members stay in the list; becoming visible makes them emit appearanceChanged,
        // which brings them back.
        if (!member || !member->isVisible())
            continue;
        drawings.append(member->drawing(this));
        area |= drawings.last().bounds;
    }
    node->setDrawings(std::move(drawings), area);
    return node;
}

} // namespace orvan
