#pragma once

#include "tags/Subscription.h"

#include <atomic>

namespace orvan {

class DataLoggerModel;

// Base of the subscriptions that feed a data logger model: the model they are bound to.
class DataLoggerSubscription : public Subscription
{
    Q_OBJECT
public:
    DataLoggerSubscription(const QString& tagName, SubscriptionManager* manager, QObject* parent);
    // Detaches while the model pointer still exists, so no update runs into a dead member.
    ~DataLoggerSubscription() override;

    void setDataLoggerModel(DataLoggerModel* model) { this->model.store(model); }
    DataLoggerModel* getDataLoggerModel() const { return model.load(); }

private:
    std::atomic<DataLoggerModel*> model { nullptr };
};

} // namespace orvan
