/*
 * Forwards each value of a logged tag, with the tag's name, to the bound model.
 */
#include "DataLoggerTagSubscription.h"

#include "DataLoggerModel.h"
#include "tags/SubscriptionFactory.h"

namespace orvan {

ORVAN_REGISTER_SUBSCRIPTION("datalogger", DataLoggerTagSubscription)

DataLoggerTagSubscription::DataLoggerTagSubscription(const QString& tagName,
                                                     SubscriptionManager* manager, QObject* parent)
    : DataLoggerSubscription(tagName, manager, parent)
{
}

void DataLoggerTagSubscription::update(const QVariant& value)
{
    Subscription::update(value);
    // The atomic pointer is read once, so the model tested is the one called.
    if (DataLoggerModel* model = getDataLoggerModel())
        model->setTagValue(getTagName(), value);
}

} // namespace orvan
