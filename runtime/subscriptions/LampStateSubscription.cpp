/*
 * Forwards a tag value unchanged to one place of a lamp, so several of these subscriptions can
 * feed the same lamp.
 */
#include "subscriptions/LampStateSubscription.h"

#include "gui/Lamp.h"
#include "tags/SubscriptionFactory.h"

namespace orvan {

ORVAN_REGISTER_SUBSCRIPTION("lampstate", LampStateSubscription)

LampStateSubscription::LampStateSubscription(const QString& tagName, SubscriptionManager* manager, QObject* parent)
    : GUISubscription(tagName, manager, parent)
{
}

void LampStateSubscription::applyValue(GUIObject& object, const QVariant& value)
{
    // An object that is not a Lamp is ignored.
    if (auto* lamp = qobject_cast<Lamp*>(&object))
        lamp->setPlaceValue(index, value);
}

} // namespace orvan
