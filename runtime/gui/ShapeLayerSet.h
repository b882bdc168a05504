#pragma once

#include <QPointer>
#include <QQuickItem>
#include <QVector>

namespace orvan {

class ShapeLayer;

// The shape layers of one parent item. Each run of shapes that follow one another among
// the parent's children, with no other object between them, is painted by one layer that
// stands just below the run, so other objects stay above or below the shapes as before.
// The runs are worked out again before the next frame whenever the children change.
class ShapeLayerSet : public QQuickItem
{
    Q_OBJECT

public:
    // The set of container, made on first use.
    static ShapeLayerSet* of(QQuickItem* container);

    void scheduleRegroup();
    QVector<ShapeLayer*> getLayers() const;

protected:
    void updatePolish() override;

private:
    explicit ShapeLayerSet(QQuickItem* container);
    void regroup();

    QVector<QPointer<ShapeLayer>> layers;
    bool regrouping = false;
};

} // namespace orvan
