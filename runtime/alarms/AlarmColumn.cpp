/*
 * Holds the definition of one summary column. addAlarmColumn overwrites all five fields together,
 * so a second call replaces the column rather than adding another.
 */
#include "alarms/AlarmColumn.h"

namespace orvan {

AlarmColumn::AlarmColumn(QObject* parent)
    : QObject(parent)
{
}

AlarmColumn::~AlarmColumn() = default;

void AlarmColumn::addAlarmColumn(const QString& columnTitle, const ColumnType& columnType,
                                 int index, int columnWidth, int points)
{
    title = columnTitle;
    type = columnType;
    columnIndex = index;
    width = columnWidth;
    valuePoint = points;
}

} // namespace orvan
