/*
 * Detaches from the tags in this destructor, because members declared here are gone before the
 * base destructor runs.
 */
#include "DataLoggerSubscription.h"

namespace orvan {

DataLoggerSubscription::DataLoggerSubscription(const QString& tagName, SubscriptionManager* manager,
                                               QObject* parent)
    : Subscription(tagName, manager, parent)
{
}

DataLoggerSubscription::~DataLoggerSubscription()
{
    detachFromTags();
}

} // namespace orvan
