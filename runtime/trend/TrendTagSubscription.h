#pragma once

#include "subscriptions/GUISubscription.h"

namespace orvan {

// "trendtag": hands the value of a pen's tag to the trend container it is bound to, which
// gives it to every pen drawing that tag.
class TrendTagSubscription : public GUISubscription
{
    Q_OBJECT
public:
    TrendTagSubscription(const QString& tagName, SubscriptionManager* manager, QObject* parent = nullptr);

protected:
    void applyValue(GUIObject& object, const QVariant& value) override;
};

} // namespace orvan
