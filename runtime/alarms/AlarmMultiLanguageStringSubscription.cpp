/*
 * Turns a delivered column number into the alarm's description: the text is looked up on the
 * delivering thread, and only the finished string crosses to the handler's thread.
 */
#include "alarms/AlarmMultiLanguageStringSubscription.h"

#include "alarms/AlarmEventHandler.h"
#include "strings/StringTable.h"
#include "tags/SubscriptionFactory.h"

namespace orvan {

ORVAN_REGISTER_SUBSCRIPTION("alarmmultilanguagestring", AlarmMultiLanguageStringSubscription)

AlarmMultiLanguageStringSubscription::AlarmMultiLanguageStringSubscription(
    const QString& tagName, SubscriptionManager* manager, QObject* parent)
    : Subscription(tagName, manager, parent)
{
}

AlarmMultiLanguageStringSubscription::~AlarmMultiLanguageStringSubscription()
{
    detachFromTags();
}

void AlarmMultiLanguageStringSubscription::setAlarmEventHandler(AlarmEventHandler* alarm)
{
    handler = alarm;
}

void AlarmMultiLanguageStringSubscription::update(const QVariant& value)
{
    Subscription::update(value);
    // A value that arrives before both handler and table are set leaves the description as it is;
    // setting them later does not look the text up again.
    const QPointer<AlarmEventHandler> target = handler;
    if (!target || !stringTable)
        return;
    // The table is complete before any tag delivers, and only read from then on.
    const QString text = stringTable->getString(groupIndex, rowIndex, value.toInt());
    QMetaObject::invokeMethod(target, [target, text] {
        if (target)
            target->setAlarmDescription(text);
    });
}

} // namespace orvan
