/*
 * Stores what one table column shows; the table copies these values when it lays out its columns,
 * so set them before adding the column.
 */
#include "gui/dataviews/DataLoggerTableColumn.h"

namespace orvan {

DataLoggerTableColumn::DataLoggerTableColumn(QObject* parent)
    : QObject(parent)
{
}

DataLoggerTableColumn::~DataLoggerTableColumn() = default;

void DataLoggerTableColumn::addDataLoggerTableColumnInfo(const QString& newName, const QString& newDisplayName,
                                                         int newColumnIndex, int newWidth)
{
    name = newName;
    displayName = newDisplayName;
    columnIndex = newColumnIndex;
    width = newWidth;
}

} // namespace orvan
