/*
 * Splits the shapes of a container into runs with no other item painted between them, and gives
 * each run a ShapeLayer stacked just below its first shape. Changed children or a newly attached
 * shape schedule a polish, so several changes before a frame lead to one regroup(). That step
 * changes the container's children itself, and a flag keeps this from scheduling the next round.
 */
#include "gui/ShapeLayerSet.h"

#include "gui/DelayedItem.h"
#include "gui/PaintedShape.h"
#include "gui/ShapeLayer.h"

#include <algorithm>

namespace orvan {

namespace {

PaintedShape* shapeIn(QQuickItem* child)
{
    if (auto* shape = qobject_cast<PaintedShape*>(child))
        return shape;
    if (auto* standIn = qobject_cast<DelayedItem*>(child))
        return qobject_cast<PaintedShape*>(standIn->getContent());
    return nullptr;
}

bool standsJustBelow(QQuickItem* layer, QQuickItem* anchor, const QList<QQuickItem*>& children)
{
    // An anchor that is first or not found gives 0 or -1, and both mean no.
    const int at = children.indexOf(anchor);
    return at > 0 && children.at(at - 1) == layer;
}

} // namespace

ShapeLayerSet::ShapeLayerSet(QQuickItem* container)
    : QQuickItem(container)
{
    setObjectName(QStringLiteral("shapeLayers"));
    connect(container, &QQuickItem::childrenChanged, this, &ShapeLayerSet::scheduleRegroup);
}

ShapeLayerSet* ShapeLayerSet::of(QQuickItem* container)
{
    // Finds the set made by an earlier call, since the constructor makes it a direct child of the
    // container.
    if (auto* existing = container->findChild<ShapeLayerSet*>(QString(), Qt::FindDirectChildrenOnly))
        return existing;
    return new ShapeLayerSet(container);
}

void ShapeLayerSet::scheduleRegroup()
{
    if (!regrouping)
        polish();
}

QVector<ShapeLayer*> ShapeLayerSet::getLayers() const
{
    QVector<ShapeLayer*> list;
    for (const QPointer<ShapeLayer>& layer : layers) {
        if (layer)
            list.append(layer);
    }
    return list;
}

void ShapeLayerSet::updatePolish()
{
    regroup();
}

void ShapeLayerSet::regroup()
{
    QQuickItem* container = parentItem();
    if (!container)
        return;
    regrouping = true;
    // In the order they are painted: by z, then in the order of the children.
    QList<QQuickItem*> children = container->childItems();
    std::stable_sort(children.begin(), children.end(),
                     [](const QQuickItem* a, const QQuickItem* b) { return a->z() < b->z(); });
    QVector<QVector<PaintedShape*>> runs;
    QVector<PaintedShape*> run;
    const auto endRun = [&] {
        if (!run.isEmpty())
            runs.append(run);
        run.clear();
    };
    for (QQuickItem* child : qAsConst(children)) {
        // The set and its layers are no content; counted as other items, they would break up the
        // runs.
        if (child == this || qobject_cast<ShapeLayer*>(child))
            continue;
        PaintedShape* shape = shapeIn(child);
        // A layer has a single z, so a new z ends the run as a foreign item does. Shapes A and B,
        // a text, then shape C give two runs: A with B, and C.
        if (!shape || (!run.isEmpty() && run.first()->anchorItem()->z() != child->z()))
            endRun();
        if (shape)
            run.append(shape);
    }
    endRun();

    // Layers destroyed elsewhere leave null entries, which would spoil the comparison of counts
    // below.
    layers.removeAll(nullptr);
    while (layers.size() > runs.size())
        delete layers.takeLast().data();
    while (layers.size() < runs.size()) {
        auto* layer = new ShapeLayer(container);
        layer->setParent(container);
        layers.append(layer);
    }
    // Read only now, so that it includes the layers just added.
    const QList<QQuickItem*> order = container->childItems();
    for (int i = 0; i < runs.size(); ++i) {
        ShapeLayer* layer = layers.at(i);
        QQuickItem* first = runs.at(i).first()->anchorItem();
        layer->setMembers(runs.at(i));
        // Stacking orders only siblings of equal z, so the layer takes the z of its first shape.
        layer->setZ(first->z());
        if (!standsJustBelow(layer, first, order))
            layer->stackBefore(first);
    }
    regrouping = false;
}

} // namespace orvan
