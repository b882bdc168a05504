/*
 * Shows or hides an object by comparing the tag's on state with the configured condition.
 */
#include "subscriptions/VisibleSubscription.h"

#include "gui/GUIObject.h"
#include "subscriptions/RangeSubscription.h"
#include "tags/SubscriptionFactory.h"

namespace orvan {

ORVAN_REGISTER_SUBSCRIPTION("visible", VisibleSubscription)

VisibleSubscription::VisibleSubscription(const QString& tagName, SubscriptionManager* manager, QObject* parent)
    : GUISubscription(tagName, manager, parent)
{
}

void VisibleSubscription::applyValue(GUIObject& object, const QVariant& value)
{
    // Equality covers both modes: with the condition false, an off tag gives false == false and
    // shows the object.
    object.setVisible(RangeSubscription::isOn(value) == visibleCondition);
}

} // namespace orvan
