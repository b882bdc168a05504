#pragma once

#include "DataLoggerSubscription.h"

namespace orvan {

// "dataloggermodel": the trigger tag of a data logger model; its rising edge takes a sample.
class DataLoggerModelSubscription : public DataLoggerSubscription
{
    Q_OBJECT
public:
    DataLoggerModelSubscription(const QString& tagName, SubscriptionManager* manager, QObject* parent = nullptr);

    void update(const QVariant& value) override;
};

} // namespace orvan
