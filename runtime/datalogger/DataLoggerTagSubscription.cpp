#include "DataLoggerTagSubscription.h"

#include "DataLoggerModel.h"
#include "subscriptions/SubscriptionFactory.h"

namespace orvan {

ORVAN_REGISTER_SUBSCRIPTION("datalogger", DataLoggerTagSubscription)

DataLoggerTagSubscription::DataLoggerTagSubscription(const QString& tagName,
                                                     SubscriptionManager* manager, QObject* parent)
    : Subscription(tagName, manager, parent)
{
}

DataLoggerTagSubscription::~DataLoggerTagSubscription()
{
    detachFromTags();
}

void DataLoggerTagSubscription::update(const QVariant& value)
{
    Subscription::update(value);
    if (DataLoggerModel* target = model.load())
        target->setTagValue(getTagName(), value);
}

} // namespace orvan
