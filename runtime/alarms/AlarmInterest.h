#pragma once

#include <QList>

namespace orvan {

class AlarmInterestTag;

// The interest tags of one alarm, in the order appended. Owns them.
class AlarmInterest
{
public:
    AlarmInterest();
    ~AlarmInterest();

    AlarmInterest(const AlarmInterest&) = delete;
    AlarmInterest& operator=(const AlarmInterest&) = delete;

    // Takes ownership of the tag.
    void appendAlarmInterestTag(AlarmInterestTag& tag);
    int alarmInterestTagSize() const { return tags.size(); }
    // Null outside 0 .. alarmInterestTagSize() - 1.
    AlarmInterestTag* getAlarmInterestTag(int position) const;

private:
    QList<AlarmInterestTag*> tags;
};

} // namespace orvan
