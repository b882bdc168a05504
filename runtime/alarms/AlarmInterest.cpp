/*
 * Keeps the address of each tag, not a copy, so tags must be created with new; the destructor
 * deletes them.
 */
#include "alarms/AlarmInterest.h"

#include "alarms/AlarmInterestTag.h"

namespace orvan {

AlarmInterest::AlarmInterest() = default;

AlarmInterest::~AlarmInterest()
{
    qDeleteAll(tags);
}

void AlarmInterest::appendAlarmInterestTag(AlarmInterestTag& tag)
{
    tags.append(&tag);
}

AlarmInterestTag* AlarmInterest::getAlarmInterestTag(int position) const
{
    return tags.value(position, nullptr);
}

} // namespace orvan
