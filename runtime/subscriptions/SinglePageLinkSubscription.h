#pragma once

#include "subscriptions/VisibleSubscription.h"

namespace orvan {

// Shows a linked page while its tag is on (condition true) or while it is off.
class SinglePageLinkSubscription : public VisibleSubscription
{
    Q_OBJECT

public:
    SinglePageLinkSubscription(const QString& tagName, SubscriptionManager* manager, QObject* parent = nullptr);

    void setCondition(bool whileOn) { setVisibleCondition(whileOn); }
    bool getCondition() const { return getVisibleCondition(); }
};

} // namespace orvan
