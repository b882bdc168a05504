/*
 * Turns tag values and popup settings into page scripts. update() and setField() change the state
 * and build the script under one mutex, then emit runCmd after unlocking, so a connected slot can
 * call back into this object without deadlock.
 */
#include "PopupControlSubscription.h"

#include <QMutexLocker>

namespace orvan {

namespace {

QString openScript(int index, int x, int y)
{
    return QStringLiteral("page.openPopupByIndex(%1, %2, %3)").arg(index).arg(x).arg(y);
}

QString closeScript(int index)
{
    return QStringLiteral("page.closePageByIndex(%1, 1)").arg(index);
}

} // namespace

PopupControlSubscription::PopupControlSubscription(const QString& tagName, SubscriptionManager* manager,
                                                   QObject* parent)
    : Subscription(tagName, manager, parent)
{
}

PopupControlSubscription::~PopupControlSubscription()
{
    // Detach while this class still exists: update() uses members that are gone once this
    // destructor ends.
    detachFromTags();
}

void PopupControlSubscription::setIndex(int value)
{
    setField(Index, value);
}

void PopupControlSubscription::setX(int value)
{
    setField(X, value);
}

void PopupControlSubscription::setY(int value)
{
    setField(Y, value);
}

// While hidden, a new value is only kept for the next opening. With popup 3 shown at 10, 20,
// setting the index to 4 closes 3, then opens 4 at 10, 20.
void PopupControlSubscription::setField(Field field, int value)
{
    QString script;
    {
        QMutexLocker locker(&mutex);
        int& target = field == Index ? index : field == X ? x : y;
        if (target == value)
            return;
        // Taken before the assignment, because target may refer to index itself.
        const int previousIndex = index;
        target = value;
        if (!shown)
            return;
        // Shown: follow the new number or position at once.
        if (field == Index)
            script = closeScript(previousIndex) + QLatin1String("; ");
        script += openScript(index, x, y);
    }
    emit runCmd(script, QString());
}

int PopupControlSubscription::getIndex() const
{
    QMutexLocker locker(&mutex);
    return index;
}

int PopupControlSubscription::getX() const
{
    QMutexLocker locker(&mutex);
    return x;
}

int PopupControlSubscription::getY() const
{
    QMutexLocker locker(&mutex);
    return y;
}

bool PopupControlSubscription::isShown() const
{
    QMutexLocker locker(&mutex);
    return shown;
}

void PopupControlSubscription::update(const QVariant& value)
{
    Subscription::update(value);
    QString script;
    {
        QMutexLocker locker(&mutex);
        const bool show = value.toInt() != 0;
        if (!seenFirst) {
            seenFirst = true;
            return;
        }
        // Only a change between zero and non-zero counts: going from 1 to 2 sends nothing.
        if (show == shown)
            return;
        shown = show;
        script = show ? openScript(index, x, y) : closeScript(index);
    }
    emit runCmd(script, QString());
}

} // namespace orvan
