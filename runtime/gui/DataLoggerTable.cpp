/*
 * Stores the settings of a table of logged data: display options, columns, tag names and formats,
 * and the model it is connected to. The setters only assign, without checking the value or
 * signalling a change, while columns accumulate over calls.
 */
#include "gui/DataLoggerTable.h"

#include "gui/GUIFactory.h"

namespace orvan {

ORVAN_REGISTER_GUI_OBJECT("dataloggertable", DataLoggerTable, "Rectangle")

DataLoggerTable::DataLoggerTable(QObject* parent)
    : TextGUIObject(parent)
{
}

void DataLoggerTable::setIsDateSelected(bool selected) { isDateSelected = selected; }
void DataLoggerTable::setIsTimeSelected(bool selected) { isTimeSelected = selected; }
void DataLoggerTable::setIsMaximumEnabled(bool enabled) { isMaximumEnabled = enabled; }
void DataLoggerTable::setIsMinimumEnabled(bool enabled) { isMinimumEnabled = enabled; }
void DataLoggerTable::setIsAverageEnabled(bool enabled) { isAverageEnabled = enabled; }
void DataLoggerTable::setIsSumEnabled(bool enabled) { isSumEnabled = enabled; }
void DataLoggerTable::setIsDateTimeSelected(bool selected) { isDateTimeSelected = selected; }
void DataLoggerTable::setValueDisplayFormatType(int type) { valueDisplayFormatType = type; }
void DataLoggerTable::setDecimalPoints(int points) { decimalPoints = points; }
void DataLoggerTable::setDateTimeFormat(const QString& format) { dateTimeFormat = format; }
void DataLoggerTable::setDateTimeColumnWidth(int width) { dateTimeColumnWidth = width; }

// Only pointers are appended: the column objects stay shared with the caller, whose vector is
// unchanged.
void DataLoggerTable::addDataLoggerColumns(QVector<DataLoggerTableColumn*>& newColumns)
{
    columns += newColumns;
}

void DataLoggerTable::connectDataLoggerModel(DataLoggerModel& dataLoggerModel)
{
    // Keeps the address rather than a copy, so the table refers to the caller's own model.
    model = &dataLoggerModel;
}

void DataLoggerTable::setTagDisplayFormats(const QHash<QString, DataLoggerTagFormat*>& formats)
{
    // Replaces the whole map: formats for A and B followed by a map with only B leave none for A.
    tagDisplayFormats = formats;
}

void DataLoggerTable::setTagnames(const QStringList& names)
{
    tagnames = names;
}

} // namespace orvan
