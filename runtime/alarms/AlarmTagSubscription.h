#pragma once

#include "alarms/AlarmEventHandler.h"
#include "tags/Subscription.h"

#include <QPointer>

namespace orvan {

// Hands the value of an alarm's tag to its handler, on the handler's thread.
class AlarmTagSubscription : public Subscription
{
    Q_OBJECT

public:
    AlarmTagSubscription(const QString& tagName, SubscriptionManager* manager, QObject* parent = nullptr);
    ~AlarmTagSubscription() override;

    void setAlarmEventHandler(AlarmEventHandler& handler);
    AlarmEventHandler* getAlarmEventHandler() const { return handler; }

    void update(const QVariant& value) override;

private:
    QPointer<AlarmEventHandler> handler;
};

} // namespace orvan
