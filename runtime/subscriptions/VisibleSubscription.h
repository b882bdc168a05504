#pragma once

#include "subscriptions/GUISubscription.h"

namespace orvan {

// Shows its object while the tag is on (visible condition true) or while it is off.
class VisibleSubscription : public GUISubscription
{
    Q_OBJECT

public:
    VisibleSubscription(const QString& tagName, SubscriptionManager* manager, QObject* parent = nullptr);

    void setVisibleCondition(bool whileOn) { visibleCondition = whileOn; }
    bool getVisibleCondition() const { return visibleCondition; }

protected:
    void applyValue(GUIObject& object, const QVariant& value) override;

private:
    bool visibleCondition = true;
};

} // namespace orvan
