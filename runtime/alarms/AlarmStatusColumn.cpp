/*
 * Passes the parent on to the base column and adds nothing.
 */
#include "alarms/AlarmStatusColumn.h"

namespace orvan {

AlarmStatusColumn::AlarmStatusColumn(QObject* parent)
    : AlarmColumn(parent)
{
}

AlarmStatusColumn::~AlarmStatusColumn() = default;

} // namespace orvan
