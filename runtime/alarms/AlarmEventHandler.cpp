/*
 * Turns a stream of tag values into alarm events. updateValue compares each value with the
 * condition and acts only on a change, emitting the event first and then requesting the matching
 * script. Interest values are merely stored until eventData copies them into an event.
 */
#include "alarms/AlarmEventHandler.h"

namespace orvan {

AlarmEventHandler::AlarmEventHandler(QObject* parent)
    : QObject(parent)
{
}

AlarmEventHandler::~AlarmEventHandler() = default;

void AlarmEventHandler::setAlarmDescription(const QString& text)
{
    if (description == text)
        return;
    description = text;
    emit descriptionChanged(description);
}

void AlarmEventHandler::addInterestTag(int index, const QString& tagName)
{
    interestTags.append(qMakePair(index, tagName));
}

bool AlarmEventHandler::conditionMet(const QVariant& value) const
{
    bool ok = false;
    const float actual = float(value.toDouble(&ok));
    if (!ok)
        return false;
    // A limit that cannot be converted to a number is compared as 0.
    const float limit = conditionValue.toFloat();
    switch (conditionOperator) {
    case GreaterThan:
        return actual > limit;
    case LessThan:
        return actual < limit;
    case EqualTo:
        return actual == limit;
    }
    return false;
}

QVariantMap AlarmEventHandler::eventData(const QDateTime& time) const
{
    QVariantMap interests;
    // A tag without a value yet is still listed, with an invalid QVariant. If two tags share a
    // number, the later one wins.
    for (const auto& interest : interestTags)
        interests.insert(QString::number(interest.first), interestValues.value(interest.second));
    return {
        { QStringLiteral("handlerIndex"), handlerIndex },
        { QStringLiteral("tagName"), tagName },
        { QStringLiteral("deviceAddress"), deviceAddress },
        { QStringLiteral("description"), description },
        { QStringLiteral("level"), alarmLevel },
        { QStringLiteral("value"), lastValue },
        { QStringLiteral("time"), time },
        { QStringLiteral("interestValues"), interests },
    };
}

void AlarmEventHandler::restoreState(const QDateTime& raised, bool acknowledged)
{
    // Emits nothing and requests no script. With active already true, a first value that still
    // meets the condition raises no second alarm.
    active = true;
    unacknowledged = !acknowledged;
    setTime = raised;
}

void AlarmEventHandler::updateValue(const QVariant& value)
{
    lastValue = value;
    const bool met = conditionMet(value);
    // With "greater than 50", the values 40, 60, 70, 30 raise the alarm at 60, do nothing at 70
    // and clear it at 30.
    if (met == active)
        return;
    active = met;
    const QDateTime now = QDateTime::currentDateTime();
    if (active) {
        setTime = now;
        // Clearing leaves this flag alone, so an alarm that has already cleared can still be
        // acknowledged.
        unacknowledged = true;
        emit alarmSet(eventData(now));
        requestScript(onScript);
    } else {
        emit alarmCleared(eventData(now));
        requestScript(offScript);
    }
}

void AlarmEventHandler::updateInterestValue(const QString& tagName, const QVariant& value)
{
    interestValues.insert(tagName, value);
}

void AlarmEventHandler::acknowledge()
{
    if (!unacknowledged)
        return;
    // Reset before the signal, so a slot that calls acknowledge() again has no effect.
    unacknowledged = false;
    emit alarmAcknowledged(eventData(QDateTime::currentDateTime()));
    requestScript(ackScript);
}

void AlarmEventHandler::requestScript(const QString& script)
{
    if (!script.isEmpty())
        emit runCmd(script, QString());
}

} // namespace orvan
