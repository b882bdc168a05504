#pragma once

#include <QList>
#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QRectF>
#include <QSizeF>
#include <QTimer>

class QQuickItem;
class QQuickWindow;

namespace orvan {

class PageManager;

// Where the operator's indicators (the notification badge and who is logged in) go, so that
// they never hide what a page shows: in the window's room beside or below the page when it
// has some, otherwise over the page at a place none of the page's objects reaches.
class IndicatorPlacement : public QObject
{
    Q_OBJECT

public:
    // The window's item named "operatorIndicators" is placed again whenever the page, a popup,
    // the window's size or the indicators' size changes.
    IndicatorPlacement(QQuickWindow& window, const PageManager& pages);

    static constexpr qreal Margin = 2;

    struct Obstacle
    {
        QRectF area;
        // A plain filled shape: the indicators may lie wholly inside it (over its fill), not
        // across its edge.
        bool backdrop = false;
    };

    // The shown pages and popups under the window's content item, in scene coordinates.
    static QRectF pageArea(QQuickItem* content);
    // The objects of the shown pages, hidden ones included (they may show at any time).
    static QList<Obstacle> obstacles(QQuickItem* content);

    // The top left corner of indicators of that size, margin pixels from what they sit beside:
    // top right of the window's room beside the page, else bottom right of its room below it,
    // else the free place over the page nearest its top right corner (along the top edge, then
    // the bottom one, then row by row from the top, each from the right), else the one that
    // hides the least.
    static QPointF place(const QSizeF& window, const QRectF& page, const QList<Obstacle>& obstacles,
                         const QSizeF& indicators, qreal margin);

private:
    void placeNow();

    QPointer<QQuickWindow> window;
    QPointer<QQuickItem> content;
    QPointer<QQuickItem> indicators;
    // Changes come in bursts (a page and its popups, a size in two steps): placed once after.
    QTimer pending;
};

} // namespace orvan
