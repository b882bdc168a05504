#pragma once

#include "subscriptions/Subscription.h"

#include <atomic>

namespace orvan {

class DataLoggerModel;

// "dataloggermodel": the trigger tag of a data logger model; its rising edge takes a sample.
class DataLoggerModelSubscription : public Subscription
{
    Q_OBJECT
public:
    DataLoggerModelSubscription(const QString& tagName, SubscriptionManager* manager,
                                QObject* parent = nullptr);
    ~DataLoggerModelSubscription() override;

    void setDataLoggerModel(DataLoggerModel* model) { this->model.store(model); }
    DataLoggerModel* getDataLoggerModel() const { return model.load(); }

    void update(const QVariant& value) override;

private:
    std::atomic<DataLoggerModel*> model { nullptr };
};

} // namespace orvan
