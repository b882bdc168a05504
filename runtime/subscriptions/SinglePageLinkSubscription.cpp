/*
 * Registers "singlepagelink" as a type of its own, while showing and hiding are left entirely to
 * the inherited VisibleSubscription::applyValue.
 */
#include "subscriptions/SinglePageLinkSubscription.h"

#include "tags/SubscriptionFactory.h"

namespace orvan {

ORVAN_REGISTER_SUBSCRIPTION("singlepagelink", SinglePageLinkSubscription)

SinglePageLinkSubscription::SinglePageLinkSubscription(const QString& tagName, SubscriptionManager* manager,
                                                       QObject* parent)
    : VisibleSubscription(tagName, manager, parent)
{
}

} // namespace orvan
