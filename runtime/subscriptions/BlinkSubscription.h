#pragma once

#include "subscriptions/GUISubscription.h"

namespace orvan {

// Makes its object blink while the tag is on (blink condition true) or while it is off.
class BlinkSubscription : public GUISubscription
{
    Q_OBJECT

public:
    BlinkSubscription(const QString& tagName, SubscriptionManager* manager, QObject* parent = nullptr);

    void setBlinkCondition(bool whileOn) { blinkCondition = whileOn; }
    bool getBlinkCondition() const { return blinkCondition; }

protected:
    void applyValue(GUIObject& object, const QVariant& value) override;

private:
    bool blinkCondition = true;
};

} // namespace orvan
