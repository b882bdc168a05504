/*
 * Passes each new value of a tag on to the alarm handler set for it, once the base subscription
 * has taken the value; with no handler set, or after it is destroyed, the value goes no further.
 */
#include "alarms/AlarmTagSubscription.h"

#include "alarms/AlarmEventHandler.h"
#include "tags/SubscriptionFactory.h"

namespace orvan {

ORVAN_REGISTER_SUBSCRIPTION("alarmtag", AlarmTagSubscription)

AlarmTagSubscription::AlarmTagSubscription(const QString& tagName, SubscriptionManager* manager,
                                           QObject* parent)
    : Subscription(tagName, manager, parent)
{
}

AlarmTagSubscription::~AlarmTagSubscription()
{
    detachFromTags();
}

void AlarmTagSubscription::setAlarmEventHandler(AlarmEventHandler& alarm)
{
    handler = &alarm;
}

void AlarmTagSubscription::update(const QVariant& value)
{
    Subscription::update(value);
    // The call carries its own guarded pointer, so a queued delivery does not touch this
    // subscription again.
    const QPointer<AlarmEventHandler> target = handler;
    if (!target)
        return;
    // Direct on the handler's own thread, queued from any other.
    QMetaObject::invokeMethod(target, [target, value] {
        if (target)
            target->updateValue(value);
    });
}

} // namespace orvan
