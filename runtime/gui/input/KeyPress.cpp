#include "gui/input/KeyPress.h"

#include <QCoreApplication>
#include <QKeyEvent>

namespace orvan {

QString keyText(int key)
{
    // The keypad's division and multiplication keys carry the signs' codes; they type the
    // characters an entry field takes.
    if (key == Qt::Key_division)
        return QStringLiteral("/");
    if (key == Qt::Key_multiply)
        return QStringLiteral("*");
    if (key >= Qt::Key_Space && key <= Qt::Key_ydiaeresis)
        return QString(QChar(key));
    return QString();
}

void postKeyPress(QObject* receiver, int key)
{
    const QString text = keyText(key);
    QCoreApplication::postEvent(receiver, new QKeyEvent(QEvent::KeyPress, key, Qt::NoModifier, text));
    QCoreApplication::postEvent(receiver, new QKeyEvent(QEvent::KeyRelease, key, Qt::NoModifier, text));
}

} // namespace orvan
