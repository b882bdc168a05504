#pragma once

#include <QList>

namespace orvan {

class AlarmInterest;

// The interests of one alarm group: interest i belongs to alarm i of the group. Owns them.
class AlarmInterestGroup
{
public:
    AlarmInterestGroup();
    ~AlarmInterestGroup();

    AlarmInterestGroup(const AlarmInterestGroup&) = delete;
    AlarmInterestGroup& operator=(const AlarmInterestGroup&) = delete;

    // Takes ownership of the interest.
    void appendAlarmInterest(AlarmInterest& interest);
    int alarmInterestsSize() const { return interests.size(); }
    // Null outside 0 .. alarmInterestsSize() - 1.
    AlarmInterest* getAlarmInterest(int position) const;

private:
    QList<AlarmInterest*> interests;
};

} // namespace orvan
