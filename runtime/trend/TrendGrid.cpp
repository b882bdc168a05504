/*
 * Draws the grid as one-pixel-wide rectangle nodes under a single root node. The setters store a
 * changed value, schedule a repaint and emit one shared signal. The repaint throws the old lines
 * away and builds them anew from the current counts, colour and size, so no line has to be matched
 * to an earlier one.
 */
#include "trend/TrendGrid.h"

#include <QCoreApplication>
#include <QQuickWindow>
#include <QSGRectangleNode>
#include <QtQml>

#include <cmath>

namespace {

void registerTrendGrid()
{
    qmlRegisterType<orvan::TrendGrid>("Orvan.Trend", 1, 0, "TrendGrid");
}

} // namespace

// Runs when the application object is constructed, so the type is known before QML that imports it
// is loaded.
Q_COREAPP_STARTUP_FUNCTION(registerTrendGrid)

namespace orvan {

TrendGrid::TrendGrid(QQuickItem* parent)
    : QQuickItem(parent)
{
    setFlag(ItemHasContents, true);
}

void TrendGrid::setProperty(int& property, int value)
{
    // Clamped before the comparison: setting -3 on a count of 0 changes nothing and emits nothing.
    value = qMax(0, value);
    if (property == value)
        return;
    property = value;
    update();
    emit changed();
}

void TrendGrid::setVerticalLines(int count)
{
    setProperty(verticalLines, count);
}

void TrendGrid::setHorizontalLines(int count)
{
    setProperty(horizontalLines, count);
}

void TrendGrid::setColor(const QColor& value)
{
    if (color == value)
        return;
    color = value;
    update();
    emit changed();
}

void TrendGrid::geometryChanged(const QRectF& newGeometry, const QRectF& oldGeometry)
{
    QQuickItem::geometryChanged(newGeometry, oldGeometry);
    // Lines are in item coordinates, so a mere move needs no new nodes.
    if (newGeometry.size() != oldGeometry.size())
        update();
}

QSGNode* TrendGrid::updatePaintNode(QSGNode* oldNode, UpdatePaintNodeData*)
{
    QSGNode* root = oldNode ? oldNode : new QSGNode;
    while (QSGNode* line = root->firstChild()) {
        root->removeChildNode(line);
        delete line;
    }
    if (!window())
        return root;
    const double w = width();
    const double h = height();
    const auto addLine = [&](const QRectF& rect) {
        QSGRectangleNode* line = window()->createRectangleNode();
        line->setRect(rect);
        line->setColor(color);
        root->appendChildNode(line);
    };
    // Line i of n at round((i + 1) * side / (n + 1)); more lines than pixels would fill the plot.
    const int columns = qMin(verticalLines, int(w));
    // With a width of 100 and 3 lines the divisor is 4, which puts them at 25, 50 and 75, none on
    // the edges.
    for (int i = 0; i < columns; ++i)
        addLine(QRectF(std::round((i + 1) * w / (columns + 1)), 0, 1, h));
    const int rows = qMin(horizontalLines, int(h));
    for (int i = 0; i < rows; ++i)
        addLine(QRectF(0, std::round((i + 1) * h / (rows + 1)), w, 1));
    return root;
}

} // namespace orvan
