/*
 * Passes tag values as integers to one setter of the linked control, fixed at construction.
 */
#include "PopupLinkedSubscription.h"

#include "PopupControlSubscription.h"

namespace orvan {

PopupLinkedSubscription::PopupLinkedSubscription(const QString& tagName, SubscriptionManager* manager,
                                                 QObject* parent, Setter setter)
    : Subscription(tagName, manager, parent)
    , setter(setter)
{
}

PopupLinkedSubscription::~PopupLinkedSubscription()
{
    detachFromTags();
}

void PopupLinkedSubscription::update(const QVariant& value)
{
    Subscription::update(value);
    // Loaded once, so the null check and the call use the same pointer even if another thread
    // changes the link.
    if (PopupControlSubscription* target = control.load())
        (target->*setter)(value.toInt());
}

} // namespace orvan
