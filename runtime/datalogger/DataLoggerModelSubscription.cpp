/*
 * Passes each value of the trigger tag on to the bound data logger model, once the base
 * subscription has taken it; while no model is bound, only the base sees the value.
 */
#include "DataLoggerModelSubscription.h"

#include "DataLoggerModel.h"
#include "tags/SubscriptionFactory.h"

namespace orvan {

ORVAN_REGISTER_SUBSCRIPTION("dataloggermodel", DataLoggerModelSubscription)

DataLoggerModelSubscription::DataLoggerModelSubscription(const QString& tagName,
                                                         SubscriptionManager* manager, QObject* parent)
    : DataLoggerSubscription(tagName, manager, parent)
{
}

void DataLoggerModelSubscription::update(const QVariant& value)
{
    Subscription::update(value);
    if (DataLoggerModel* model = getDataLoggerModel())
        model->setTriggerValue(value);
}

} // namespace orvan
