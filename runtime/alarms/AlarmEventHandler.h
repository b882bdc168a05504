#pragma once

#include "alarms/AlarmTriggerConditionOperator.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QPair>
#include <QString>
#include <QVariant>
#include <QVariantMap>

namespace orvan {

// One alarm: watches its tag's value (delivered by an AlarmTagSubscription) against its
// condition. When the condition starts to hold it emits alarmSet and asks for its raise
// script; when it stops holding, alarmCleared and the clear script; acknowledge() asks for the
// acknowledge script. Scripts leave through runCmd, which the owner connects to the script
// runtime. Lives on one thread; the subscriptions hand values over to it.
class AlarmEventHandler : public QObject
{
    Q_OBJECT

public:
    explicit AlarmEventHandler(QObject* parent = nullptr);
    ~AlarmEventHandler() override;

    void setTagname(const QString& name) { tagName = name; }
    QString getTagname() const { return tagName; }
    void setDeviceAddress(const QString& address) { deviceAddress = address; }
    QString getDeviceAddress() const { return deviceAddress; }
    QString getAlarmDescription() const { return description; }
    void setAlarmLevel(int level) { alarmLevel = level; }
    int getAlarmLevel() const { return alarmLevel; }
    void setConditionValue(const QVariant& value) { conditionValue = value; }
    QVariant getConditionValue() const { return conditionValue; }
    void setConditionOperator(const AlarmTriggerConditionOperator& op) { conditionOperator = op; }
    AlarmTriggerConditionOperator getConditionOperator() const { return conditionOperator; }
    void setOnScript(const QString& script) { onScript = script; }
    QString getOnScript() const { return onScript; }
    void setOffScript(const QString& script) { offScript = script; }
    QString getOffScript() const { return offScript; }
    void setAckScript(const QString& script) { ackScript = script; }
    QString getAckScript() const { return ackScript; }
    void setHandlerIndex(int index) { handlerIndex = index; }
    int getHandlerIndex() const { return handlerIndex; }

    // Interest tags in the order added: (interest tag number, tag name).
    void addInterestTag(int index, const QString& tagName);
    QList<QPair<int, QString>> getInterestTags() const { return interestTags; }
    // The last value delivered for an interest tag; invalid before the first.
    QVariant getInterestValue(const QString& tagName) const { return interestValues.value(tagName); }

    // Whether the value meets the condition. Values are compared as float, the type the
    // condition value is given in, so "=" 12.7 matches a tag holding 12.7. A value that is not
    // a number never meets it.
    bool conditionMet(const QVariant& value) const;

    bool isActive() const { return active; }
    bool isAcknowledged() const { return !unacknowledged; }
    QVariant getLastValue() const { return lastValue; }
    QDateTime getSetTime() const { return setTime; }

    // What alarmSet, alarmCleared and alarmAcknowledged carry: a QVariantMap with "handlerIndex",
    // "tagName", "deviceAddress", "description", "level", "value", "time" and "interestValues"
    // (interest tag number as text → last value).
    QVariantMap eventData(const QDateTime& time) const;

    // Takes up the state of an alarm that was active when the panel stopped, before any value
    // arrives: a value that no longer meets the condition then clears it.
    void restoreState(const QDateTime& raised, bool acknowledged);

public slots:
    void setAlarmDescription(const QString& text);
    // The tag's value: raises or clears the alarm when the condition starts or stops holding.
    void updateValue(const QVariant& value);
    void updateInterestValue(const QString& tagName, const QVariant& value);
    // Acknowledges an alarm raised since the last acknowledgement; otherwise nothing.
    void acknowledge();

signals:
    void alarmSet(const QVariant& event);
    void alarmCleared(const QVariant& event);
    void alarmAcknowledged(const QVariant& event);
    void descriptionChanged(const QString& description);
    void runCmd(const QString& script, const QString& condition);

private:
    void requestScript(const QString& script);

    QString tagName;
    QString deviceAddress;
    QString description;
    int alarmLevel = 0;
    QVariant conditionValue;
    AlarmTriggerConditionOperator conditionOperator = GreaterThan;
    QString onScript;
    QString offScript;
    QString ackScript;
    int handlerIndex = -1;
    QList<QPair<int, QString>> interestTags;
    QHash<QString, QVariant> interestValues;

    bool active = false;
    bool unacknowledged = false;
    QVariant lastValue;
    QDateTime setTime;
};

} // namespace orvan
