/*
 * Stores plain pointers and deletes each one on destruction, so a handler must be added only once
 * and must not be deleted elsewhere.
 */
#include "alarms/AlarmEventHandlerGroup.h"

#include "alarms/AlarmEventHandler.h"

namespace orvan {

AlarmEventHandlerGroup::AlarmEventHandlerGroup() = default;

AlarmEventHandlerGroup::~AlarmEventHandlerGroup()
{
    qDeleteAll(handlers);
}

void AlarmEventHandlerGroup::addAlarmEventHandler(AlarmEventHandler& handler)
{
    handlers.append(&handler);
}

AlarmEventHandler* AlarmEventHandlerGroup::getAlarmEventHandler(int position) const
{
    return handlers.value(position, nullptr);
}

} // namespace orvan
