/*
 * Binds the shared linked-subscription code to setY, which receives the tag's value as an integer.
 */
#include "PopupControlYSubscription.h"

#include "PopupControlSubscription.h"

namespace orvan {

PopupControlYSubscription::PopupControlYSubscription(const QString& tagName, SubscriptionManager* manager, QObject* parent)
    : PopupLinkedSubscription(tagName, manager, parent, &PopupControlSubscription::setY)
{
}

} // namespace orvan
