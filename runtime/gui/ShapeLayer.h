#pragma once

#include <QPointer>
#include <QQuickItem>
#include <QVector>

namespace orvan {

class PaintedShape;

// Paints a run of shapes in one scene-graph node, in their order. The software renderer
// then finds one changed node a frame however many of the shapes move, blink or change
// colour, instead of working out the changed area of every shape against every other.
class ShapeLayer : public QQuickItem
{
    Q_OBJECT

public:
    explicit ShapeLayer(QQuickItem* parent = nullptr);

    void setMembers(const QVector<PaintedShape*>& members);
    QVector<PaintedShape*> getMembers() const;

protected:
    QSGNode* updatePaintNode(QSGNode* oldNode, UpdatePaintNodeData* data) override;

private:
    QVector<QPointer<PaintedShape>> members;
};

} // namespace orvan
