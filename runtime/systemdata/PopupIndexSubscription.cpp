/*
 * Binds the shared linked-subscription code to setIndex, which receives the tag's value as an
 * integer.
 */
#include "PopupIndexSubscription.h"

#include "PopupControlSubscription.h"

namespace orvan {

PopupIndexSubscription::PopupIndexSubscription(const QString& tagName, SubscriptionManager* manager, QObject* parent)
    : PopupLinkedSubscription(tagName, manager, parent, &PopupControlSubscription::setIndex)
{
}

} // namespace orvan
