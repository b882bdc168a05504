/*
 * Draws the curves of a trend into image tiles and shows each tile as a scene graph image node. A
 * tile's key is its place on a fixed time axis counted in pixels, so a moving view shifts finished
 * tiles and only those entering it are drawn whole. Signals of the trend, its pens and the window
 * lead to refresh, which settles scale and visible area, drops and adds tiles and paints new
 * samples onto the kept ones. updatePaintNode then uploads the tiles marked dirty. Whatever is
 * baked into the images, such as scale, colours or visible rows, must go through invalidate when
 * it changes.
 */
#include "trend/TrendPlot.h"

#include "trend/TrendContainer.h"
#include "trend/TrendTag.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QPainter>
#include <QPolygonF>
#include <QQuickWindow>
#include <QScreen>
#include <QSGImageNode>
#include <QSGTexture>
#include <QtQml>

#include <cmath>
#include <limits>

namespace {

void registerTrendPlot()
{
    qmlRegisterType<orvan::TrendPlot>("Orvan.Trend", 1, 0, "TrendPlot");
}

} // namespace

// Registers the type while the application object is constructed, before QML that imports it is
// loaded.
Q_COREAPP_STARTUP_FUNCTION(registerTrendPlot)

namespace orvan {

namespace {

constexpr double PenWidth = 2.0;
// Room beside a tile's span for the width of a line that crosses its edge, in pixels.
constexpr double EdgeMargin = 3.0;

// Rounds down where C++ division rounds towards zero, so that pixels left of 0 get tiles of their
// own: for b = 100, -1 and -100 give -1, and -101 gives -2. b must be positive.
qint64 floorDiv(qint64 a, qint64 b)
{
    return a >= 0 ? a / b : -((-a + b - 1) / b);
}

qint64 tileOf(double pixel)
{
    return floorDiv(qint64(std::floor(pixel)), TrendPlot::TileWidth);
}

// The scene graph side of a tile: its image node and the texture it shows, which it owns.
class TileNode : public QSGNode
{
public:
    TileNode(QSGImageNode* image, qint64 key)
        : image(image)
        , key(key)
    {
        appendChildNode(image);
    }
    // An image node does not own its texture by default, so it is freed here; the image node
    // itself goes with its parent.
    ~TileNode() override { delete texture; }

    QSGImageNode* image;
    QSGTexture* texture = nullptr;
    qint64 key;
};

} // namespace

TrendPlot::TrendPlot(QQuickItem* parent)
    : QQuickItem(parent)
{
    // Without this flag the scene graph does not call updatePaintNode.
    setFlag(ItemHasContents, true);
    // Tiles at either end reach beyond the plot, and yOf places extreme values outside it;
    // clipping hides both.
    setClip(true);
}

TrendPlot::~TrendPlot() = default;

QObject* TrendPlot::getTrendObject() const
{
    return trend;
}

void TrendPlot::setTrendObject(QObject* object)
{
    // An object of another type casts to null and so clears the plot, as passing null does.
    auto* container = qobject_cast<TrendContainer*>(object);
    if (trend == container)
        return;
    if (trend)
        disconnect(trend, nullptr, this, nullptr);
    trend = container;
    if (trend) {
        connect(trend, &TrendContainer::samplesChanged, this, &TrendPlot::refresh);
        connect(trend, &TrendContainer::viewChanged, this, &TrendPlot::refresh);
        // A setting may change the range, the direction or the value limits the tiles were drawn
        // with, so they are discarded; a moved view above only needs a refresh.
        connect(trend, &TrendContainer::settingsChanged, this, [this] {
            invalidate();
            refresh();
        });
        connect(trend, &TrendContainer::trendTagsChanged, this, [this] {
            connectPens();
            invalidate();
            refresh();
        });
    }
    connectPens();
    invalidate();
    refresh();
    emit trendChanged();
}

void TrendPlot::connectPens()
{
    // The connections are kept as handles because the trend may already have another list of pens,
    // or be another trend, by the time the old ones must be cut.
    for (const QMetaObject::Connection& connection : qAsConst(penConnections))
        disconnect(connection);
    penConnections.clear();
    if (!trend)
        return;
    const QList<TrendTag*> pens = trend->getTrendTags();
    for (TrendTag* pen : pens) {
        penConnections.append(connect(pen, &TrendTag::changed, this, [this] {
            invalidate();
            refresh();
        }));
    }
}

void TrendPlot::invalidate()
{
    tiles.clear();
    // Tiles drawn from now on are drawn whole, with every sample there is.
    drawnUpTo.clear();
    if (trend) {
        const QList<TrendTag*> pens = trend->getTrendTags();
        // An empty pen starts at minus infinity, so that its first sample, whatever its time,
        // counts as new.
        for (const TrendTag* pen : pens)
            drawnUpTo.append(pen->sampleCount() ? pen->sampleAt(pen->sampleCount() - 1).x()
                                                : -std::numeric_limits<double>::infinity());
    }
    update();
}

void TrendPlot::geometryChanged(const QRectF& newGeometry, const QRectF& oldGeometry)
{
    QQuickItem::geometryChanged(newGeometry, oldGeometry);
    // A move matters as well as a resize, because the part of the plot inside the window changes
    // with it.
    if (newGeometry != oldGeometry)
        refresh();
}

void TrendPlot::itemChange(ItemChange change, const ItemChangeData& value)
{
    QQuickItem::itemChange(change, value);
    if (change != ItemSceneChange)
        return;
    // The window left behind must not trigger refreshes by its later resizes.
    for (const QMetaObject::Connection& connection : qAsConst(windowConnections))
        disconnect(connection);
    windowConnections.clear();
    // Out of a window the tiles stay as they were: nothing draws them until the next window.
    if (!value.window)
        return;
    windowConnections.append(connect(value.window, &QWindow::widthChanged, this, &TrendPlot::refresh));
    windowConnections.append(connect(value.window, &QWindow::heightChanged, this, &TrendPlot::refresh));
    refresh();
}

QRect TrendPlot::visibleArea() const
{
    const QRect plot(0, 0, plotWidth, plotHeight);
    // The window's rectangle in item coordinates, cut to the plot. In a window 480 high, a plot
    // 600 high that starts at scene y = 100 has rows 0 to 379 visible.
    if (window())
        return mapRectFromScene(QRectF(QPointF(0, 0), QSizeF(window()->size()))).toAlignedRect() & plot;
    // Not shown yet: as much as a screen shows.
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? QRect(QPoint(0, 0), screen->size()) & plot : QRect();
}

void TrendPlot::updateVisibleRows(const QRect& visible)
{
    // Tile images hold just the visible rows, so another top or height makes every existing image
    // unusable.
    if (visible.top() == visibleTop && visible.height() == visibleHeight)
        return;
    visibleTop = visible.top();
    visibleHeight = visible.height();
    invalidate();
}

bool TrendPlot::updateScale()
{
    const int w = int(std::floor(width()));
    const int h = int(std::ceil(height()));
    // Widened before multiplying: a range of 30 days is 2,592,000,000 ms, more than an int holds.
    const qint64 range = trend ? qint64(trend->getDisplayRange()) * 1000 : 0;
    if (w <= 0 || h <= 0 || range <= 0)
        return false;
    // A range of 60 s on 600 pixels gives 100 ms per pixel.
    const double scale = double(range) / w;
    if (!scaled || w != plotWidth || h != plotHeight || scale != msecsPerPixel) {
        plotWidth = w;
        plotHeight = h;
        msecsPerPixel = scale;
        scaled = true;
        invalidate();
    }
    return true;
}

void TrendPlot::valueRange(double& low, double& high) const
{
    // The range stays 0 to 100 unless both limits are numbers and the maximum is the larger, which
    // also keeps the divisor in yOf above zero.
    low = 0;
    high = 100;
    if (!trend)
        return;
    bool lowOk = false;
    bool highOk = false;
    const double minimum = trend->getMinimumY().toDouble(&lowOk);
    const double maximum = trend->getMaximumY().toDouble(&highOk);
    if (lowOk && highOk && maximum > minimum) {
        low = minimum;
        high = maximum;
    }
}

double TrendPlot::yOf(double value) const
{
    double low = 0;
    double high = 0;
    valueRange(low, high);
    // Row 0 is at the top: with a range of 0 to 100 and a height of 200, the value 25 lands at
    // 150.
    const double y = plotHeight - (value - low) / (high - low) * plotHeight;
    // Far outside values are drawn just outside the plot, where they are clipped.
    return qBound(-10.0, y, plotHeight + 10.0);
}

// Turns an axis pixel u into a column of tile k. With tile width W, u = 2W + 10 is column 10 of
// tile 2, or column W - 10 when inverted, where time runs to the left.
double TrendPlot::localX(double u, qint64 k) const
{
    return trend && trend->isInverted() ? double((k + 1) * TileWidth) - u : u - double(k * TileWidth);
}

void TrendPlot::refresh()
{
    if (!trend || !updateScale()) {
        if (!tiles.isEmpty())
            invalidate();
        // Forces updateScale to start afresh once there is a trend and a size again, even if the
        // numbers are the same as before.
        scaled = false;
        emit drawn();
        return;
    }
    // drawnUpTo is indexed by pen, so its length must match the pens before the new samples are
    // looked up.
    if (drawnUpTo.size() != trend->getTrendTags().size())
        invalidate();

    // Needs the plot size that updateScale has just stored, and the rows must be settled before a
    // tile image is created with their height.
    const QRect visible = visibleArea();
    updateVisibleRows(visible);
    // Rounded to a whole pixel, so that tiles are placed on whole pixels too.
    viewEndPixel = qRound64(pixelOf(double(trend->getViewEndTime())));
    // The plot's columns left..right show pixels viewEnd - width + column, or viewEnd - column
    // when inverted.
    const qint64 left = visible.x();
    const qint64 right = left + visible.width();
    const bool inverted = trend->isInverted();
    // With a width of 600, the view's end at pixel 10000 and the full plot visible, both
    // directions give pixels 9400 to 10000.
    const qint64 firstTile = tileOf(double(inverted ? viewEndPixel - right : viewEndPixel - plotWidth + left));
    // With nothing visible the last tile comes before the first, so the loops below drop every
    // tile and draw none.
    const qint64 lastTile = visible.isEmpty()
            ? firstTile - 1
            : tileOf(double(inverted ? viewEndPixel - left : viewEndPixel - plotWidth + right));
    for (auto it = tiles.begin(); it != tiles.end();) {
        if (it.key() < firstTile || it.key() > lastTile)
            it = tiles.erase(it);
        else
            ++it;
    }
    // Tiles drawn whole in this pass already contain the newest samples. Painting those segments
    // again would darken their antialiased edges.
    QSet<qint64> fresh;
    for (qint64 k = firstTile; k <= lastTile; ++k) {
        if (tiles.contains(k))
            continue;
        Tile& tile = tiles[k];
        tile.image = QImage(TileWidth, visibleHeight, QImage::Format_ARGB32_Premultiplied);
        tile.image.fill(Qt::transparent);
        drawWholeTile(k, tile);
        fresh.insert(k);
    }
    drawNewSamples(fresh);

    const QList<TrendTag*> pens = trend->getTrendTags();
    // Moved forward only after drawing, since drawNewSamples finds the new samples by the old
    // marks.
    for (int p = 0; p < pens.size(); ++p) {
        if (pens.at(p)->sampleCount() > 0)
            drawnUpTo[p] = pens.at(p)->sampleAt(pens.at(p)->sampleCount() - 1).x();
    }
    update();
    emit drawn();
}

void TrendPlot::drawWholeTile(qint64 k, Tile& tile)
{
    ++wholeTileDraws;
    QPainter painter(&tile.image);
    painter.setRenderHint(QPainter::Antialiasing);
    // Row 0 of the image is the first visible row of the plot, so painting can use plot
    // coordinates.
    painter.translate(0, -visibleTop);
    const double start = (double(k * TileWidth) - EdgeMargin) * msecsPerPixel;
    const double end = (double((k + 1) * TileWidth) + EdgeMargin) * msecsPerPixel;
    const QList<TrendTag*> pens = trend->getTrendTags();
    for (const TrendTag* pen : pens) {
        const int count = pen->sampleCount();
        // One sample on either side, so that lines run on across the tile's edges.
        const int from = qMax(0, pen->firstSampleFrom(start) - 1);
        const int to = qMin(count - 1, pen->firstSampleFrom(end));
        if (count == 0 || from > to)
            continue;
        // Many samples share a pixel column: their first, lowest, highest and last value
        // draw the same as all of them.
        QPolygonF line;
        qint64 column = std::numeric_limits<qint64>::min();
        QPointF first;
        QPointF low;
        QPointF high;
        QPointF last;
        // Adds a finished column to the line, at most four points however many samples it had. For
        // y values 5, 9, 2, 6 it adds 5, 2, 9, 6, which covers the same span and still enters and
        // leaves at the right heights.
        const auto flush = [&] {
            if (column == std::numeric_limits<qint64>::min())
                return;
            line << first;
            if (low.y() < high.y())
                line << low << high;
            else
                line << high << low;
            line << last;
        };
        for (int i = from; i <= to; ++i) {
            const QPointF& sample = pen->sampleAt(i);
            const QPointF point(localX(pixelOf(sample.x()), k), yOf(sample.y()));
            const qint64 pointColumn = qint64(std::floor(point.x()));
            if (pointColumn != column) {
                flush();
                column = pointColumn;
                first = low = high = last = point;
                continue;
            }
            // These are pixel rows, which grow downwards, so low holds the topmost point and thus
            // the largest value.
            if (point.y() < low.y())
                low = point;
            if (point.y() > high.y())
                high = point;
            last = point;
        }
        // The loop flushes a column when the next one begins, which leaves the last column to be
        // added here.
        flush();
        painter.setPen(QPen(pen->getColor(), PenWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        if (line.size() == 1)
            painter.drawPoint(line.first());
        else
            painter.drawPolyline(line);
    }
    tile.dirty = true;
}

void TrendPlot::drawNewSamples(const QSet<qint64>& fresh)
{
    // New segments, gathered per tile so that each tile is painted once.
    struct Segment
    {
        QColor color;
        QPointF from;
        QPointF to;
    };
    QMap<qint64, QVector<Segment>> segments;
    const QList<TrendTag*> pens = trend->getTrendTags();
    for (int p = 0; p < pens.size(); ++p) {
        const TrendTag* pen = pens.at(p);
        // Walks back from the newest sample, so the cost follows the number of new samples, not of
        // all kept ones. This relies on samples being in time order.
        int i = pen->sampleCount();
        while (i > 0 && pen->sampleAt(i - 1).x() > drawnUpTo.at(p))
            --i;
        // Each new sample is joined to the one before it. With samples at 100, 200 and 300 and a
        // mark of 200, i stops at 2 and the segment from 200 to 300 is added. A pen's very first
        // sample has no predecessor and gives no segment.
        for (i = qMax(i, 1); i < pen->sampleCount(); ++i) {
            const QPointF& a = pen->sampleAt(i - 1);
            const QPointF& b = pen->sampleAt(i);
            const double ua = pixelOf(a.x());
            const double ub = pixelOf(b.x());
            // The margin includes a neighbouring tile the line's width spills into: with tiles 100
            // wide, a segment from 98 to 99 goes to tiles 0 and 1.
            for (qint64 k = tileOf(qMin(ua, ub) - EdgeMargin); k <= tileOf(qMax(ua, ub) + EdgeMargin); ++k) {
                if (tiles.contains(k) && !fresh.contains(k))
                    segments[k].append({ pen->getColor(), QPointF(ua, a.y()), QPointF(ub, b.y()) });
            }
        }
    }
    for (auto it = segments.cbegin(); it != segments.cend(); ++it) {
        Tile& tile = tiles[it.key()];
        QPainter painter(&tile.image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.translate(0, -visibleTop);
        for (const Segment& segment : it.value()) {
            painter.setPen(QPen(segment.color, PenWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            drawSegment(painter, it.key(), segment.from, segment.to);
        }
        tile.dirty = true;
    }
}

// The points mix units: x is already an axis pixel, while y is still a tag value that yOf
// converts.
void TrendPlot::drawSegment(QPainter& painter, qint64 k, const QPointF& from, const QPointF& to) const
{
    painter.drawLine(QPointF(localX(from.x(), k), yOf(from.y())), QPointF(localX(to.x(), k), yOf(to.y())));
}

QSGNode* TrendPlot::updatePaintNode(QSGNode* oldNode, UpdatePaintNodeData*)
{
    QSGNode* root = oldNode ? oldNode : new QSGNode;
    if (!window())
        return root;

    QHash<qint64, TileNode*> existing;
    // The next sibling is fetched first because the node may be deleted in this step.
    for (QSGNode* child = root->firstChild(); child;) {
        auto* node = static_cast<TileNode*>(child);
        child = child->nextSibling();
        if (tiles.contains(node->key)) {
            existing.insert(node->key, node);
        } else {
            root->removeChildNode(node);
            delete node;
        }
    }

    const bool inverted = trend && trend->isInverted();
    for (auto it = tiles.begin(); it != tiles.end(); ++it) {
        const qint64 k = it.key();
        Tile& tile = it.value();
        TileNode* node = existing.value(k, nullptr);
        // A new tile joins the tree only once its image node has a texture: the software
        // renderer reads the texture of every node it is told about.
        const bool added = !node;
        if (added) {
            node = new TileNode(window()->createImageNode(), k);
            // A new node has no texture yet, so the image is uploaded even if an earlier node had
            // already shown it.
            tile.dirty = true;
        }
        if (tile.dirty) {
            QSGTexture* texture = window()->createTextureFromImage(tile.image);
            // The node gets the new texture before the old one is deleted, so that it does not
            // point at freed memory.
            node->image->setTexture(texture);
            delete node->texture;
            node->texture = texture;
            node->image->setSourceRect(QRectF(QPointF(0, 0), tile.image.size()));
            node->image->setFiltering(QSGTexture::Nearest);
            tile.dirty = false;
        }
        // With a width of 600 and the view's end at 10000, a tile covering pixels 9500 to 9600
        // goes to x = 100, or to 400 when inverted.
        const double x = inverted ? double(viewEndPixel - (k + 1) * TileWidth)
                                  : double(plotWidth - viewEndPixel + k * TileWidth);
        node->image->setRect(QRectF(x, visibleTop, TileWidth, visibleHeight));
        if (added)
            root->appendChildNode(node);
    }
    return root;
}

} // namespace orvan
