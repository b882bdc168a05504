#pragma once

// Which run operation of the script manager a script ran in, seen from a tag it writes: each
// value that reaches the tag is recorded with the operation whose thread delivered it.

#include "tags/Subscription.h"
#include "tags/Tag.h"

#include <QCoreApplication>
#include <QMutex>
#include <QStringList>
#include <QThread>

namespace orvan {

class LaneProbe : public Subscription
{
public:
    explicit LaneProbe(Tag& tag)
        : Subscription(tag.getName(), nullptr)
    {
        tag.addSubscription(*this);
        QMutexLocker locker(&mutex);
        seen.clear(); // the value the tag had when the probe was added
    }
    ~LaneProbe() override { detachFromTags(); }

    void update(const QVariant& value) override
    {
        {
            QMutexLocker locker(&mutex);
            seen << operationOfThisThread();
        }
        Subscription::update(value);
    }

    // "runCmd", "runCmdInThreadPool" or "runCmdSequentially", one per value, in order.
    QStringList operations() const
    {
        QMutexLocker locker(&mutex);
        return seen;
    }

private:
    // runCmd runs on the manager's thread (the test's); the workers are named by their lane
    // ("script-pool-0", ..., "script-sequential").
    static QString operationOfThisThread()
    {
        QThread* thread = QThread::currentThread();
        const QString name = thread->objectName();
        if (thread == QCoreApplication::instance()->thread())
            return QStringLiteral("runCmd");
        if (name.startsWith(QLatin1String("script-pool-")))
            return QStringLiteral("runCmdInThreadPool");
        if (name == QLatin1String("script-sequential"))
            return QStringLiteral("runCmdSequentially");
        return QStringLiteral("thread ") + name;
    }

    mutable QMutex mutex;
    QStringList seen;
};

} // namespace orvan
