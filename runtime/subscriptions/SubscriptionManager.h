#pragma once

#include "tags/SubscriptionFactory.h"

#include <QList>
#include <QObject>

namespace orvan {

class Subscription;

// Keeps the subscriptions handed to it and the factory that creates them for it.
class SubscriptionManager : public QObject
{
    Q_OBJECT

public:
    explicit SubscriptionManager(QObject* parent = nullptr);
    ~SubscriptionManager() override;

    SubscriptionFactory& getFactory() { return factory; }

    // Keeps the subscription; one without a QObject parent becomes this manager's child.
    // A subscription that is destroyed elsewhere leaves the list. Adding twice keeps it once.
    virtual void addSubscription(Subscription* subscription);
    QList<Subscription*> getSubscriptions() const { return subscriptions; }

private:
    SubscriptionFactory factory;
    QList<Subscription*> subscriptions;
};

} // namespace orvan
