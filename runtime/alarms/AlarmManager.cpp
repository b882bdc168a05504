#include "alarms/AlarmManager.h"

#include "alarms/AlarmEventHandlerGroup.h"
#include "alarms/AlarmSummaryGroup.h"
#include "gui/dataviews/AlarmSummary.h"

namespace orvan {

AlarmManager::AlarmManager(QObject* parent)
    : QObject(parent)
{
}

AlarmManager::~AlarmManager() = default;

void AlarmManager::addAlarmSummaryGroups(int groupNumber, AlarmSummaryGroup& group)
{
    if (!group.parent())
        group.setParent(this);
    groups.insert(groupNumber, &group);
    emit alarmSummaryGroupAdded(groupNumber);
}

AlarmSummaryGroup* AlarmManager::getAlarmSummaryGroup(int groupNumber) const
{
    return groups.value(groupNumber, nullptr);
}

int AlarmManager::alarmCount() const
{
    int count = 0;
    for (const AlarmSummaryGroup* group : groups) {
        if (const AlarmEventHandlerGroup* handlers = group->getAlarmEventHandlerGroup())
            count += handlers->alarmEventHandlerSize();
    }
    return count;
}

void AlarmManager::addAlarmSummary(AlarmSummary& summary)
{
    if (!summaries.contains(&summary))
        summaries.append(&summary);
}

void AlarmManager::connectAlarmSummary(AlarmSummary& summary)
{
    connectedSummaries.insert(&summary);
    summary.setAlarmManager(this);
    // A page object may go before the manager does.
    connect(&summary, &QObject::destroyed, this,
            [this, key = static_cast<const AlarmSummary*>(&summary)] { connectedSummaries.remove(key); });
}

QList<AlarmSummary*> AlarmManager::getAlarmSummaries() const
{
    QList<AlarmSummary*> alive;
    for (const QPointer<AlarmSummary>& summary : summaries) {
        if (summary)
            alive.append(summary);
    }
    return alive;
}

bool AlarmManager::isConnected(const AlarmSummary& summary) const
{
    return connectedSummaries.contains(&summary);
}

AlarmSummaryGroup* AlarmManager::getAlarmSummaryGroupOf(const AlarmSummary& summary) const
{
    return isConnected(summary) ? getAlarmSummaryGroup(summary.getInitialAlarmGroup()) : nullptr;
}

} // namespace orvan
