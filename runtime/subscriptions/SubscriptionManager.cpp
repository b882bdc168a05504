#include "subscriptions/SubscriptionManager.h"

#include "tags/Subscription.h"

namespace orvan {

SubscriptionManager::SubscriptionManager(QObject* parent)
    : QObject(parent)
    , factory(this)
{
}

SubscriptionManager::~SubscriptionManager()
{
    // The children are deleted after the list is gone; they must not reach back into it.
    for (Subscription* subscription : qAsConst(subscriptions))
        disconnect(subscription, nullptr, this, nullptr);
}

void SubscriptionManager::addSubscription(Subscription* subscription)
{
    if (!subscription || subscriptions.contains(subscription))
        return;
    subscriptions.append(subscription);
    if (!subscription->parent())
        subscription->setParent(this);
    connect(subscription, &QObject::destroyed, this, [this, subscription] {
        subscriptions.removeOne(subscription);
    });
}

} // namespace orvan
