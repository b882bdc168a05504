#pragma once

#include "tags/Subscription.h"

#include <atomic>

namespace orvan {

class PopupControlSubscription;

// Base of the subscriptions that feed one value of a popup control subscription (its
// number or a coordinate) from their tag. Without a control subscription they only keep it.
class PopupLinkedSubscription : public Subscription
{
    Q_OBJECT
public:
    using Setter = void (PopupControlSubscription::*)(int);

    PopupLinkedSubscription(const QString& tagName, SubscriptionManager* manager, QObject* parent,
                            Setter setter);
    ~PopupLinkedSubscription() override;

    void setControlSubscription(PopupControlSubscription* control) { this->control.store(control); }
    PopupControlSubscription* getControlSubscription() const { return control.load(); }

    void update(const QVariant& value) override;

private:
    const Setter setter;
    std::atomic<PopupControlSubscription*> control { nullptr };
};

} // namespace orvan
