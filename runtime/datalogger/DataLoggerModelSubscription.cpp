#include "DataLoggerModelSubscription.h"

#include "DataLoggerModel.h"
#include "subscriptions/SubscriptionFactory.h"

namespace orvan {

ORVAN_REGISTER_SUBSCRIPTION("dataloggermodel", DataLoggerModelSubscription)

DataLoggerModelSubscription::DataLoggerModelSubscription(const QString& tagName,
                                                         SubscriptionManager* manager, QObject* parent)
    : Subscription(tagName, manager, parent)
{
}

DataLoggerModelSubscription::~DataLoggerModelSubscription()
{
    detachFromTags();
}

void DataLoggerModelSubscription::update(const QVariant& value)
{
    Subscription::update(value);
    if (DataLoggerModel* target = model.load())
        target->setTriggerValue(value);
}

} // namespace orvan
