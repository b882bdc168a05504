#pragma once

#include <QHash>
#include <QImage>
#include <QMap>
#include <QPointer>
#include <QQuickItem>
#include <QSet>
#include <QVector>

namespace orvan {

class TrendContainer;

// Draws the pens of a trend container over its display range, newest at the right edge (or
// at the left when inverted). The plot is cut into tiles of a fixed span of time; a new
// sample is drawn into the tile or two its segment crosses, and the view moves by moving the
// tiles. A tile is drawn whole only when it comes into view or the geometry, range, axis or
// pens change. Only the part of the plot inside its window has tiles, so a plot far larger
// than the screen costs what the screen shows.
class TrendPlot : public QQuickItem
{
    Q_OBJECT
    Q_PROPERTY(QObject* trend READ getTrendObject WRITE setTrendObject NOTIFY trendChanged)
    // How many tiles were drawn whole since the item was made; a measure for tests and
    // benchmarks that appending samples stays incremental.
    Q_PROPERTY(int wholeTileDraws READ getWholeTileDraws NOTIFY drawn)
    Q_PROPERTY(int tileCount READ getTileCount NOTIFY drawn)

public:
    // Width of a tile in pixels.
    static constexpr int TileWidth = 64;

    explicit TrendPlot(QQuickItem* parent = nullptr);
    ~TrendPlot() override;

    QObject* getTrendObject() const;
    void setTrendObject(QObject* trend);
    int getWholeTileDraws() const { return wholeTileDraws; }
    int getTileCount() const { return tiles.size(); }

    // Brings the tiles up to date with the trend's samples and view now, rather than on the
    // next signal; what the GUI thread does per new sample.
    Q_INVOKABLE void refresh();

signals:
    void trendChanged();
    void drawn();

protected:
    QSGNode* updatePaintNode(QSGNode* oldNode, UpdatePaintNodeData* data) override;
    void geometryChanged(const QRectF& newGeometry, const QRectF& oldGeometry) override;
    void itemChange(ItemChange change, const ItemChangeData& value) override;

private:
    struct Tile
    {
        QImage image;
        bool dirty = true;
    };

    void invalidate();
    void connectPens();
    bool updateScale();
    // The part of the plot inside the window, in plot pixels.
    QRect visibleArea() const;
    void updateVisibleRows(const QRect& visible);
    // The value axis: the trend's minimum and maximum, or 0 to 100 when it has none.
    void valueRange(double& low, double& high) const;
    double pixelOf(double msecs) const { return msecs / msecsPerPixel; }
    double yOf(double value) const;
    // Local x of a pixel position u in tile k, mirrored when inverted.
    double localX(double u, qint64 k) const;
    void drawWholeTile(qint64 k, Tile& tile);
    void drawNewSamples(const QSet<qint64>& fresh);
    void drawSegment(QPainter& painter, qint64 k, const QPointF& from, const QPointF& to) const;

    QPointer<TrendContainer> trend;
    QVector<QMetaObject::Connection> penConnections;
    QMap<qint64, Tile> tiles;
    // Per pen: the time of the newest sample drawn.
    QVector<double> drawnUpTo;
    double msecsPerPixel = 0;
    qint64 viewEndPixel = 0;
    int plotWidth = 0;
    int plotHeight = 0;
    // The rows the tiles cover.
    int visibleTop = 0;
    int visibleHeight = 0;
    QVector<QMetaObject::Connection> windowConnections;
    bool scaled = false;
    bool nodesStale = true;
    int wholeTileDraws = 0;
};

} // namespace orvan
