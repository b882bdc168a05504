#pragma once

class QObject;

namespace orvan {

class AlarmManager;

// What the alarm manager needs of an alarm summary shown on a page: the page object, whose
// end it follows, the group number the summary asks for, and where to tell it the manager.
// The summary itself is a page object (gui/dataviews/AlarmSummary.h).
class AlarmSummaryView
{
public:
    virtual QObject* viewObject() = 0;
    virtual int getInitialAlarmGroup() const = 0;
    virtual void setAlarmManager(AlarmManager* manager) = 0;

protected:
    ~AlarmSummaryView() = default;
};

} // namespace orvan
