#pragma once

#include "subscriptions/GUISubscription.h"

namespace orvan {

// The subscription of a keypad or keyboard: the value it opens with and, from a text tag
// with a length, the longest entry it takes.
class EntrySubscription : public GUISubscription
{
    Q_OBJECT

public:
    EntrySubscription(const QString& tagName, SubscriptionManager* manager, QObject* parent = nullptr);

protected:
    void attachedTo(const Tag& tag) override;
};

} // namespace orvan
