#pragma once

#include "alarms/AlarmEventHandler.h"
#include "tags/Subscription.h"

#include <QPointer>

namespace orvan {

// Keeps the alarm's record of one interest tag's value current, on the handler's thread.
class AlarmInterestTagSubscription : public Subscription
{
    Q_OBJECT

public:
    AlarmInterestTagSubscription(const QString& tagName, SubscriptionManager* manager,
                                 QObject* parent = nullptr);
    ~AlarmInterestTagSubscription() override;

    void setAlarmEventHandler(AlarmEventHandler& handler);
    AlarmEventHandler* getAlarmEventHandler() const { return handler; }

    void update(const QVariant& value) override;

private:
    QPointer<AlarmEventHandler> handler;
};

} // namespace orvan
