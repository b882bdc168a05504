#include "alarms/AlarmManager.h"

#include "alarms/AlarmEventHandlerGroup.h"
#include "alarms/AlarmSummaryGroup.h"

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
    group.setStorageDirectory(storageDirectory);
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

} // namespace orvan
