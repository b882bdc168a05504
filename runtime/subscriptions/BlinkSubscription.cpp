/*
 * Turns a tag value into the blink state of a GUI object, using the on/off test shared with
 * RangeSubscription.
 */
#include "subscriptions/BlinkSubscription.h"

#include "gui/GUIObject.h"
#include "subscriptions/RangeSubscription.h"
#include "tags/SubscriptionFactory.h"

namespace orvan {

ORVAN_REGISTER_SUBSCRIPTION("blink", BlinkSubscription)

BlinkSubscription::BlinkSubscription(const QString& tagName, SubscriptionManager* manager, QObject* parent)
    : GUISubscription(tagName, manager, parent)
{
}

void BlinkSubscription::applyValue(GUIObject& object, const QVariant& value)
{
    // Equality covers both conditions: with a condition of false, an off value compares equal and
    // starts the blinking.
    object.setBlink(RangeSubscription::isOn(value) == blinkCondition);
}

} // namespace orvan
