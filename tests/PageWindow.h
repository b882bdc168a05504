/*
 * Moves the harness's root item into a window of its own and sends left-button mouse events to the
 * centre of an object. The harness must have parsed a page beforehand and must outlive this
 * object.
 */
#pragma once

// Shows a parsed page in a real window, so that touches reach its objects.

#include "XPGTestHarness.h"

#include <QQuickItem>
#include <QQuickWindow>
#include <QtTest>

namespace orvan {

class PageWindow
{
public:
    explicit PageWindow(XPGTestHarness& harness)
        : page(harness)
    {
        window.resize(400, 300);
        harness.root->setParentItem(window.contentItem());
        harness.page()->setVisible(true);
        window.show();
        // Stays false when the window is not exposed before the wait times out.
        exposed = QTest::qWaitForWindowExposed(&window);
    }
    // The harness deletes the root itself, so the root leaves the window before the window is
    // destroyed.
    ~PageWindow() { page.root->setParentItem(nullptr); }

    QPoint centreOf(const GUIObject& object) const
    {
        QQuickItem* item = object.getItem();
        return item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint();
    }
    void press(const GUIObject& object) { QTest::mousePress(&window, Qt::LeftButton, Qt::NoModifier, centreOf(object)); }
    void release(const GUIObject& object)
    {
        QTest::mouseRelease(&window, Qt::LeftButton, Qt::NoModifier, centreOf(object));
    }
    void tap(const GUIObject& object)
    {
        press(object);
        release(object);
    }

    XPGTestHarness& page;
    QQuickWindow window;
    bool exposed = false;
};

} // namespace orvan
