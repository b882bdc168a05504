#pragma once

#include <QList>

namespace orvan {

class AlarmEventHandler;

// The alarms of one alarm group, by position. Owns the handlers.
class AlarmEventHandlerGroup
{
public:
    AlarmEventHandlerGroup();
    ~AlarmEventHandlerGroup();

    AlarmEventHandlerGroup(const AlarmEventHandlerGroup&) = delete;
    AlarmEventHandlerGroup& operator=(const AlarmEventHandlerGroup&) = delete;

    // Takes ownership of the handler.
    void addAlarmEventHandler(AlarmEventHandler& handler);
    int alarmEventHandlerSize() const { return handlers.size(); }
    // Null when there is no handler at that position.
    AlarmEventHandler* getAlarmEventHandler(int position) const;

private:
    QList<AlarmEventHandler*> handlers;
};

} // namespace orvan
