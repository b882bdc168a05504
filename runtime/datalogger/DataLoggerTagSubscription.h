#pragma once

#include "subscriptions/Subscription.h"

#include <atomic>

namespace orvan {

class DataLoggerModel;

// "datalogger": hands the value of one logged tag to its data logger model.
class DataLoggerTagSubscription : public Subscription
{
    Q_OBJECT
public:
    DataLoggerTagSubscription(const QString& tagName, SubscriptionManager* manager,
                              QObject* parent = nullptr);
    ~DataLoggerTagSubscription() override;

    void setDataLoggerModel(DataLoggerModel* model) { this->model.store(model); }
    DataLoggerModel* getDataLoggerModel() const { return model.load(); }

    void update(const QVariant& value) override;

private:
    std::atomic<DataLoggerModel*> model { nullptr };
};

} // namespace orvan
