/*
 * Keeps two registries: the alarm groups by number, and the alarm summaries of the pages, which
 * reach their group through that number. Listing a summary and connecting it are separate steps,
 * and only a connected one is given a group, looked up afresh on each call. Summaries are not
 * owned: the list guards each with its page object, and the connected set drops a summary when
 * that object is destroyed.
 */
#include "alarms/AlarmManager.h"

#include "alarms/AlarmEventHandlerGroup.h"
#include "alarms/AlarmSummaryGroup.h"
#include "alarms/AlarmSummaryView.h"

#include <algorithm>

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
    // Replacing the entry of a number already in use does not delete the earlier group.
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

void AlarmManager::addAlarmSummary(AlarmSummaryView& summary)
{
    // Only a live entry counts: a new summary may be made where a deleted one was.
    const bool known = std::any_of(summaries.cbegin(), summaries.cend(), [&summary](const auto& entry) {
        return entry.first && entry.second == &summary;
    });
    if (!known)
        summaries.append({ summary.viewObject(), &summary });
}

void AlarmManager::connectAlarmSummary(AlarmSummaryView& summary)
{
    // The address serves as a key only: when destroyed is emitted, the view part of the page
    // object may already be gone, so the slot must not dereference it.
    connectedSummaries.insert(&summary);
    summary.setAlarmManager(this);
    // A page object may go before the manager does.
    connect(summary.viewObject(), &QObject::destroyed, this,
            [this, key = static_cast<const AlarmSummaryView*>(&summary)] { connectedSummaries.remove(key); });
}

QList<AlarmSummaryView*> AlarmManager::getAlarmSummaries() const
{
    QList<AlarmSummaryView*> alive;
    for (const auto& entry : summaries) {
        if (entry.first)
            alive.append(entry.second);
    }
    return alive;
}

bool AlarmManager::isConnected(const AlarmSummaryView& summary) const
{
    return connectedSummaries.contains(&summary);
}

AlarmSummaryGroup* AlarmManager::getAlarmSummaryGroupOf(const AlarmSummaryView& summary) const
{
    return isConnected(summary) ? getAlarmSummaryGroup(summary.getInitialAlarmGroup()) : nullptr;
}

} // namespace orvan
