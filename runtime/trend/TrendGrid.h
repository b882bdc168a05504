#pragma once

#include <QColor>
#include <QQuickItem>

namespace orvan {

// The grid of a trend's plot: evenly spaced vertical and horizontal lines, one pixel wide,
// drawn as scene graph nodes of this one item rather than an item per line. No more lines are
// drawn than the plot has pixels.
class TrendGrid : public QQuickItem
{
    Q_OBJECT
    Q_PROPERTY(int verticalLines READ getVerticalLines WRITE setVerticalLines NOTIFY changed)
    Q_PROPERTY(int horizontalLines READ getHorizontalLines WRITE setHorizontalLines NOTIFY changed)
    Q_PROPERTY(QColor color READ getColor WRITE setColor NOTIFY changed)

public:
    explicit TrendGrid(QQuickItem* parent = nullptr);

    int getVerticalLines() const { return verticalLines; }
    void setVerticalLines(int count);
    int getHorizontalLines() const { return horizontalLines; }
    void setHorizontalLines(int count);
    QColor getColor() const { return color; }
    void setColor(const QColor& value);

signals:
    void changed();

protected:
    QSGNode* updatePaintNode(QSGNode* oldNode, UpdatePaintNodeData* data) override;
    void geometryChanged(const QRectF& newGeometry, const QRectF& oldGeometry) override;

private:
    void setProperty(int& property, int value);

    int verticalLines = 0;
    int horizontalLines = 0;
    QColor color;
};

} // namespace orvan
