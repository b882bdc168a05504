#include "subscriptions/GUISubscriptionManager.h"

#include "subscriptions/GUISubscription.h"


namespace orvan {

GUISubscriptionManager::GUISubscriptionManager(QObject* parent)
    : SubscriptionManager(parent)
{
}

GUISubscriptionManager::~GUISubscriptionManager()
{
    const std::lock_guard<std::mutex> locker(mutex);
    pendingSubscriptions.clear();
}

void GUISubscriptionManager::markPending(GUISubscription* subscription)
{
    const std::lock_guard<std::mutex> locker(mutex);
    pendingSubscriptions.append(subscription);
}

void GUISubscriptionManager::forgetPending(GUISubscription* subscription)
{
    const std::lock_guard<std::mutex> locker(mutex);
    pendingSubscriptions.removeAll(subscription);
}

int GUISubscriptionManager::pendingCount() const
{
    const std::lock_guard<std::mutex> locker(mutex);
    return pendingSubscriptions.size();
}

void GUISubscriptionManager::updateSubscriptions()
{
    // Applied one at a time, each taken under the lock, so that a subscription destroyed
    // while an earlier one is applied (a page closing, say) is never touched. Values that
    // arrive meanwhile wait for the next frame.
    int remaining = pendingCount();
    while (remaining-- > 0) {
        GUISubscription* subscription = nullptr;
        {
            const std::lock_guard<std::mutex> locker(mutex);
            if (pendingSubscriptions.isEmpty())
                return;
            subscription = pendingSubscriptions.takeFirst();
        }
        subscription->applyPendingValue();
    }
}

} // namespace orvan
