#include "IndicatorPlacement.h"

#include "gui/GUIObject.h"
#include "gui/PageManager.h"

#include <QQuickItem>
#include <QQuickWindow>

#include <limits>

namespace orvan {

namespace {

// Candidate places are this many pixels apart along an edge.
constexpr qreal Step = 4;

bool isBackdrop(const GUIObject& object)
{
    return object.inherits("orvan::Rectangle") || object.inherits("orvan::Ellipse") || object.isContainer();
}

void collect(QQuickItem* item, QList<IndicatorPlacement::Obstacle>& found)
{
    // An object's item (or its stand-in until first shown) belongs to the object; the items
    // inside a template belong to the template's root. The object's own geometry counts, as
    // a stand-in has none.
    if (const auto* object = qobject_cast<const GUIObject*>(item->parent())) {
        // A page not shown (of a multi page link) shows none of its objects.
        if (object->isContainer() && !item->isVisible())
            return;
        const QRectF area(object->getX(), object->getY(), object->getWidth(), object->getHeight());
        QQuickItem* parent = item->parentItem();
        found.append({parent ? parent->mapRectToScene(area) : area, isBackdrop(*object)});
    }
    for (QQuickItem* child : item->childItems())
        collect(child, found);
}

// The part of the area that objects cover: what the indicators would hide there.
qreal hidden(const QRectF& area, const QList<IndicatorPlacement::Obstacle>& obstacles)
{
    qreal covered = 0;
    for (const IndicatorPlacement::Obstacle& obstacle : obstacles) {
        // A line has no area but is still seen: it counts one pixel wide.
        const QRectF seen(obstacle.area.topLeft(), obstacle.area.size().expandedTo(QSizeF(1, 1)));
        if (!seen.intersects(area) || (obstacle.backdrop && seen.contains(area)))
            continue;
        const QRectF common = seen.intersected(area);
        covered += common.width() * common.height();
    }
    return covered;
}

// Positions from first to last, Step apart, the last one exactly.
QList<qreal> steps(qreal first, qreal last)
{
    QList<qreal> positions;
    const qreal direction = last < first ? -1 : 1;
    for (qreal at = first; (last - at) * direction > 0; at += direction * Step)
        positions.append(at);
    positions.append(last);
    return positions;
}

} // namespace

IndicatorPlacement::IndicatorPlacement(QQuickWindow& shown, const PageManager& pages)
    : window(&shown)
    , content(shown.findChild<QQuickItem*>(QStringLiteral("content")))
    , indicators(shown.findChild<QQuickItem*>(QStringLiteral("operatorIndicators")))
{
    pending.setSingleShot(true);
    pending.setInterval(0);
    connect(&pending, &QTimer::timeout, this, &IndicatorPlacement::placeNow);
    const auto schedule = [this] { pending.start(); };
    connect(&pages, &PageManager::pageChanged, this, schedule);
    connect(&shown, &QQuickWindow::widthChanged, this, schedule);
    connect(&shown, &QQuickWindow::heightChanged, this, schedule);
    if (indicators) {
        connect(indicators, &QQuickItem::widthChanged, this, schedule);
        connect(indicators, &QQuickItem::heightChanged, this, schedule);
    }
    placeNow();
}

void IndicatorPlacement::placeNow()
{
    if (!window || !indicators)
        return;
    const QSizeF size(indicators->width(), indicators->height());
    const QPointF at = place(window->size(), pageArea(content), obstacles(content), size, Margin);
    indicators->setPosition(indicators->parentItem() ? indicators->parentItem()->mapFromScene(at) : at);
}

QRectF IndicatorPlacement::pageArea(QQuickItem* content)
{
    QRectF area;
    if (!content)
        return area;
    for (QQuickItem* page : content->childItems()) {
        if (page->isVisible())
            area |= page->mapRectToScene(QRectF(0, 0, page->width(), page->height()));
    }
    return area;
}

QList<IndicatorPlacement::Obstacle> IndicatorPlacement::obstacles(QQuickItem* content)
{
    QList<Obstacle> found;
    if (!content)
        return found;
    for (QQuickItem* page : content->childItems()) {
        if (page->isVisible())
            collect(page, found);
    }
    return found;
}

QPointF IndicatorPlacement::place(const QSizeF& window, const QRectF& page, const QList<Obstacle>& obstacles,
                                  const QSizeF& indicators, qreal margin)
{
    const qreal right = window.width() - indicators.width() - margin;
    const qreal bottom = window.height() - indicators.height() - margin;
    if (page.isEmpty())
        return QPointF(right, margin);
    if (window.width() - page.right() >= indicators.width() + 2 * margin)
        return QPointF(right, margin);
    if (window.height() - page.bottom() >= indicators.height() + 2 * margin)
        return QPointF(right, bottom);

    const QRectF inside = page.intersected(QRectF(QPointF(0, 0), window)).adjusted(margin, margin, -margin, -margin);
    const qreal top = inside.top();
    const qreal lowest = qMax(top, inside.bottom() - indicators.height());
    const QList<qreal> columns = steps(qMax(inside.left(), inside.right() - indicators.width()), inside.left());
    // Along the top edge, then the bottom one, then row by row from the top.
    QList<qreal> rows = steps(top, lowest);
    if (rows.size() > 2)
        rows.move(rows.size() - 1, 1);
    QList<QPointF> candidates;
    for (qreal row : qAsConst(rows)) {
        for (qreal column : columns)
            candidates.append(QPointF(column, row));
    }

    QPointF best = candidates.first();
    qreal least = std::numeric_limits<qreal>::max();
    for (const QPointF& candidate : qAsConst(candidates)) {
        const qreal cost = hidden(QRectF(candidate, indicators), obstacles);
        if (cost < least) {
            least = cost;
            best = candidate;
            if (cost == 0)
                break;
        }
    }
    return best;
}

} // namespace orvan
