#pragma once

#include "DataLoggerSubscription.h"

namespace orvan {

// "datalogger": hands the value of one logged tag to its data logger model.
class DataLoggerTagSubscription : public DataLoggerSubscription
{
    Q_OBJECT
public:
    DataLoggerTagSubscription(const QString& tagName, SubscriptionManager* manager, QObject* parent = nullptr);

    void update(const QVariant& value) override;
};

} // namespace orvan
