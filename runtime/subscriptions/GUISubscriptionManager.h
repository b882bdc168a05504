#pragma once

#include "subscriptions/SubscriptionManager.h"

#include <QList>

#include <mutex>

namespace orvan {

class GUISubscription;

// Applies the values that reached GUI subscriptions, on the GUI thread, once per frame:
// updateSubscriptions() is connected to the window's beforeSynchronizing (queued to the
// GUI thread when the render loop emits it elsewhere) and may also be called directly.
class GUISubscriptionManager : public SubscriptionManager
{
    Q_OBJECT

public:
    explicit GUISubscriptionManager(QObject* parent = nullptr);
    ~GUISubscriptionManager() override;

    // Called by GUISubscription from any thread.
    void markPending(GUISubscription* subscription);
    void forgetPending(GUISubscription* subscription);
    int pendingCount() const;

public slots:
    virtual void updateSubscriptions();

private:
    // A standard mutex, which ThreadSanitizer sees through.
    mutable std::mutex mutex;
    QList<GUISubscription*> pendingSubscriptions;
};

} // namespace orvan
