#pragma once

// Shows a parsed page in a real window, so that touches reach its objects.

#include "XPGTestHarness.h"

#include <QElapsedTimer>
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

    // A press and release at an operator's pace: through the platform's event path with the
    // real time between events, so that two quick presses make a double click as they do on a
    // real screen (QTest's own clicks are spaced to never make one). pressesPerSecond sets
    // the time from one press to the next.
    void operatorTap(const QPoint& point, int pressesPerSecond = 10)
    {
        const int period = 1000 / pressesPerSecond;
        mouseEvent(point, Qt::LeftButton, QEvent::MouseButtonPress);
        QTest::qWait(period * 2 / 5);
        mouseEvent(point, Qt::NoButton, QEvent::MouseButtonRelease);
        QTest::qWait(period - period * 2 / 5);
    }
    void operatorTap(const QQuickItem& item, int pressesPerSecond = 10)
    {
        operatorTap(item.mapToScene(QPointF(item.width() / 2, item.height() / 2)).toPoint(), pressesPerSecond);
    }

    // The item of that object name anywhere in the window (keys are visual children only).
    QQuickItem* findItem(const QString& name) const { return findItem(window.contentItem(), name); }
    static QQuickItem* findItem(QQuickItem* parent, const QString& name)
    {
        const auto children = parent->childItems();
        for (QQuickItem* child : children) {
            if (child->objectName() == name && child->isVisible())
                return child;
            if (QQuickItem* found = findItem(child, name))
                return found;
        }
        return nullptr;
    }

    XPGTestHarness& page;
    QQuickWindow window;
    bool exposed = false;

private:
    void mouseEvent(const QPoint& point, Qt::MouseButtons buttons, QEvent::Type type)
    {
        if (!sinceLastEvent.isValid())
            sinceLastEvent.start();
        QTest::lastMouseTimestamp += int(qMax<qint64>(1, sinceLastEvent.restart()));
        qt_handleMouseEvent(&window, point, window.mapToGlobal(point), buttons, Qt::LeftButton, type,
                            Qt::NoModifier, QTest::lastMouseTimestamp);
        QCoreApplication::processEvents();
    }

    QElapsedTimer sinceLastEvent;
};

} // namespace orvan
