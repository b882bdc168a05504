/*
 * Binds the shared linked-subscription code to setX, which receives the tag's value as an integer.
 */
#include "PopupControlXSubscription.h"

#include "PopupControlSubscription.h"

namespace orvan {

PopupControlXSubscription::PopupControlXSubscription(const QString& tagName, SubscriptionManager* manager, QObject* parent)
    : PopupLinkedSubscription(tagName, manager, parent, &PopupControlSubscription::setX)
{
}

} // namespace orvan
