/*
 * Positions come purely from append order, so an alarm without interest tags still needs an empty
 * interest to keep later ones aligned.
 */
#include "alarms/AlarmInterestGroup.h"

#include "alarms/AlarmInterest.h"

namespace orvan {

AlarmInterestGroup::AlarmInterestGroup() = default;

AlarmInterestGroup::~AlarmInterestGroup()
{
    qDeleteAll(interests);
}

void AlarmInterestGroup::appendAlarmInterest(AlarmInterest& interest)
{
    interests.append(&interest);
}

AlarmInterest* AlarmInterestGroup::getAlarmInterest(int position) const
{
    return interests.value(position, nullptr);
}

} // namespace orvan
