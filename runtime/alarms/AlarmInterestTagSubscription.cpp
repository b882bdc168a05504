/*
 * Passes each value delivered for an interest tag on to the alarm's handler, on the handler's
 * thread; until a handler is set, values go no further than the base class.
 */
#include "alarms/AlarmInterestTagSubscription.h"

#include "alarms/AlarmEventHandler.h"
#include "tags/SubscriptionFactory.h"

namespace orvan {

ORVAN_REGISTER_SUBSCRIPTION("alarminterest", AlarmInterestTagSubscription)

AlarmInterestTagSubscription::AlarmInterestTagSubscription(const QString& tagName,
                                                           SubscriptionManager* manager,
                                                           QObject* parent)
    : Subscription(tagName, manager, parent)
{
}

AlarmInterestTagSubscription::~AlarmInterestTagSubscription()
{
    // Done here because the base destructor would no longer dispatch update() to this class.
    detachFromTags();
}

void AlarmInterestTagSubscription::setAlarmEventHandler(AlarmEventHandler& alarm)
{
    handler = &alarm;
}

void AlarmInterestTagSubscription::update(const QVariant& value)
{
    Subscription::update(value);
    // A queued call can outlast the handler, so the guarded pointer is copied and tested again
    // when it runs.
    const QPointer<AlarmEventHandler> target = handler;
    if (!target)
        return;
    const QString name = getTagName();
    QMetaObject::invokeMethod(target, [target, name, value] {
        if (target)
            target->updateInterestValue(name, value);
    });
}

} // namespace orvan
