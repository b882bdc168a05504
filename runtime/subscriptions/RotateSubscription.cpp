/*
 * Turns the ratio from RangeSubscription into an angle and passes it to the object together with
 * the configured centre.
 */
#include "subscriptions/RotateSubscription.h"

#include "gui/GUIObject.h"
#include "tags/SubscriptionFactory.h"

namespace orvan {

ORVAN_REGISTER_SUBSCRIPTION("rotate", RotateSubscription)

RotateSubscription::RotateSubscription(const QString& tagName, SubscriptionManager* manager, QObject* parent)
    : RangeSubscription(tagName, manager, parent)
{
}

void RotateSubscription::applyValue(GUIObject& object, const QVariant& value)
{
    // Qt Quick turns clockwise for positive angles.
    const qreal angle = ratio(value) * maxAngle;
    object.setRotateCenterX(centerX);
    object.setRotateCenterY(centerY);
    // With maxAngle 90, a ratio of 0.5 gives 45, or -45 for any direction other than Clockwise.
    object.setRotateAngle(direction == Clockwise ? angle : -angle);
}

} // namespace orvan
