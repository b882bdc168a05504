/*
 * Turns logged samples into text cells and keeps running statistics of them per tag. Property
 * changes go through updateShownColumns, which rebuilds the column layout and then recounts the
 * statistics from all rows kept. Between such changes the row model's signals tell which rows come
 * and go, so the totals are adjusted instead of recounted. Sample cells and statistic rows are
 * both built from shownColumns, so they line up cell by cell. The statistics rely on a tag's
 * position in tagnames being the position of its value in a sample.
 */
#include "gui/dataviews/DataLoggerTable.h"

#include "datalogger/DataLoggerModel.h"
#include "datalogger/DataLoggerTagFormat.h"
#include "gui/dataviews/DataLoggerTableColumn.h"
#include "gui/dataviews/DataLoggerTableModel.h"
#include "gui/GUIFactory.h"

#include <algorithm>

namespace orvan {

ORVAN_REGISTER_GUI_OBJECT("dataloggertable", DataLoggerTable, "DataLoggerTable")

namespace {

// The statistic rows in the order shown, with the getter that enables each.
struct StatisticKind
{
    const char* label;
    bool (DataLoggerTable::*enabled)() const;
};
// The position here is the kind passed to statisticValue, so adding or moving a row needs the same
// change in the array there.
constexpr StatisticKind StatisticKinds[] = {
    { "Maximum", &DataLoggerTable::getIsMaximumEnabled },
    { "Minimum", &DataLoggerTable::getIsMinimumEnabled },
    { "Average", &DataLoggerTable::getIsAverageEnabled },
    { "Sum", &DataLoggerTable::getIsSumEnabled },
};

// A cell's value as a number for the statistics; false for a text or no value.
bool numberOf(const QVariant& value, double& x)
{
    bool number = false;
    x = value.toDouble(&number);
    return number && value.type() != QVariant::String;
}

// In the order of StatisticKinds.
double statisticValue(const RunningStatistics& statistics, int kind)
{
    // The average is 0 for an empty window, to avoid dividing by zero. For the numbers 2, 4 and 9
    // the array holds 9, 2, 5 and 15.
    const double values[] = { statistics.maximum(), statistics.minimum(),
                              statistics.count() ? statistics.sum() / statistics.count() : 0, statistics.sum() };
    return values[kind];
}

} // namespace

DataLoggerTable::DataLoggerTable(QObject* parent)
    : TextGUIObject(parent)
    , rowModel(new DataLoggerTableModel(*this))
{
    connect(rowModel, &DataLoggerTableModel::rowsUpdated, this, &DataLoggerTable::recountStatistics);
    connect(rowModel, &DataLoggerTableModel::rowsAppended, this, &DataLoggerTable::addStatistics);
    // This has to run as a direct call, before the model removes the rows, because dropStatistics
    // reads them from the model.
    connect(rowModel, &DataLoggerTableModel::rowsAboutToBeDropped, this, &DataLoggerTable::dropStatistics);
}

DataLoggerTable::~DataLoggerTable()
{
    // The model is made without a QObject parent, so the table has to delete it itself.
    delete rowModel;
}

// Each setter lays out the table again even when the value is unchanged, which also reads all kept
// rows anew for the statistics.
#define ORVAN_TABLE_SETTER(Setter, Type, member)                                                   \
    void DataLoggerTable::Setter(Type value)                                                       \
    {                                                                                              \
        member = value;                                                                            \
        updateShownColumns();                                                                      \
    }

ORVAN_TABLE_SETTER(setIsDateSelected, bool, isDateSelected)
ORVAN_TABLE_SETTER(setIsTimeSelected, bool, isTimeSelected)
ORVAN_TABLE_SETTER(setIsMaximumEnabled, bool, isMaximumEnabled)
ORVAN_TABLE_SETTER(setIsMinimumEnabled, bool, isMinimumEnabled)
ORVAN_TABLE_SETTER(setIsAverageEnabled, bool, isAverageEnabled)
ORVAN_TABLE_SETTER(setIsSumEnabled, bool, isSumEnabled)
ORVAN_TABLE_SETTER(setIsDateTimeSelected, bool, isDateTimeSelected)
ORVAN_TABLE_SETTER(setValueDisplayFormatType, int, valueDisplayFormatType)
ORVAN_TABLE_SETTER(setDecimalPoints, int, decimalPoints)
ORVAN_TABLE_SETTER(setDateTimeFormat, const QString&, dateTimeFormat)
ORVAN_TABLE_SETTER(setDateTimeColumnWidth, int, dateTimeColumnWidth)
ORVAN_TABLE_SETTER(setTagnames, const QStringList&, tagnames)

#undef ORVAN_TABLE_SETTER

void DataLoggerTable::setTagDisplayFormats(const QHash<QString, DataLoggerTagFormat*>& formats)
{
    tagDisplayFormats = formats;
    updateShownColumns();
}

void DataLoggerTable::addDataLoggerColumns(QVector<DataLoggerTableColumn*>& newColumns)
{
    for (DataLoggerTableColumn* column : qAsConst(newColumns)) {
        // A column that already has a parent stays with that owner. The pointers must not be null.
        if (!column->parent())
            column->setParent(this);
    }
    columns += newColumns;
    updateShownColumns();
}

void DataLoggerTable::connectDataLoggerModel(DataLoggerModel& dataLoggerModel)
{
    model = &dataLoggerModel;
    // A different model makes the row model reload, which ends in recountStatistics through
    // rowsUpdated; passing the same model again changes nothing.
    rowModel->setModel(model);
}

QObject* DataLoggerTable::getRowModelObject() const
{
    return rowModel;
}

bool DataLoggerTable::hasLeadColumn() const
{
    // Statistic rows need a first column for their labels even when no date-time is shown.
    return isDateTimeSelected || isMaximumEnabled || isMinimumEnabled || isAverageEnabled || isSumEnabled;
}

void DataLoggerTable::updateShownColumns()
{
    // Sorts a copy, so columns keeps the order of adding, and the stable sort leaves columns of
    // equal index in that order.
    QVector<DataLoggerTableColumn*> ordered = columns;
    std::stable_sort(ordered.begin(), ordered.end(), [](const DataLoggerTableColumn* a, const DataLoggerTableColumn* b) {
        return a->getColumnIndex() < b->getColumnIndex();
    });
    shownColumns.clear();
    if (hasLeadColumn()) {
        // The date-time column, or the label column of the statistic rows.
        ShownColumn lead;
        lead.width = dateTimeColumnWidth;
        shownColumns.append(lead);
    }
    for (const DataLoggerTableColumn* column : qAsConst(ordered)) {
        if (column->isDateTimeColumn()) {
            if (!shownColumns.isEmpty())
                shownColumns.first().title = column->getDisplayName();
            continue;
        }
        ShownColumn shown;
        shown.title = column->getDisplayName();
        shown.width = column->getWidth();
        shown.tagName = column->getName();
        // A tag missing from tagnames gets -1 and shows empty cells. With tagnames Level, Flow and
        // the columns ordered Flow, Level, the indexes are 1 and 0, so the sample values 5, 7 show
        // as 7, 5.
        shown.valueIndex = int(tagnames.indexOf(column->getName()));
        shownColumns.append(shown);
    }
    emit columnsChanged();
    // Comes after the layout is complete, since the statistic rows take their cells from
    // shownColumns.
    recountStatistics();
}

QStringList DataLoggerTable::getColumnTitles() const
{
    QStringList titles;
    for (const ShownColumn& column : shownColumns)
        titles.append(column.title);
    return titles;
}

QVariantList DataLoggerTable::getColumnWidths() const
{
    QVariantList widths;
    for (const ShownColumn& column : shownColumns)
        widths.append(column.width);
    return widths;
}

QString DataLoggerTable::valueText(const QVariant& value, const QString& tagName) const
{
    if (!value.isValid())
        return QString();
    if (valueDisplayFormatType == TagFormat) {
        // A tag without a format of its own falls back to the plain text of its value.
        const DataLoggerTagFormat* format = tagDisplayFormats.value(tagName, nullptr);
        return format ? format->toText(value) : value.toString();
    }
    bool number = false;
    const double x = value.toDouble(&number);
    if (!number || value.type() == QVariant::String)
        return value.toString();
    // With 2 decimal points 1234.5 becomes 1.23e+03 in scientific notation and 1234.50 otherwise;
    // negative decimal points count as 0.
    const char style = valueDisplayFormatType == ScientificFormat ? 'e' : 'f';
    return QString::number(x, style, qMax(0, decimalPoints));
}

QStringList DataLoggerTable::cellsOf(const DataLoggerRow& row) const
{
    QStringList cells;
    cells.reserve(shownColumns.size());
    for (const ShownColumn& column : shownColumns) {
        // The lead column and a tag unknown to tagnames both have a negative index; the empty tag
        // name tells the lead column apart.
        if (column.valueIndex < 0) {
            // Only the time shows as " hh:mm:ss": no leading blank in the cell.
            cells.append(column.tagName.isEmpty() && isDateTimeSelected
                             ? row.time.toString(dateTimeFormat).trimmed()
                             : QString());
            continue;
        }
        cells.append(valueText(row.values.value(column.valueIndex), column.tagName));
    }
    return cells;
}

void DataLoggerTable::recountStatistics()
{
    statistics.fill(RunningStatistics(), tagnames.size());
    addStatistics(rowModel->getRows().size());
}

void DataLoggerTable::addStatistics(int count)
{
    const QVector<DataLoggerRow>& rows = rowModel->getRows();
    // The new rows are the last ones: with 100 rows and a count of 3, r runs from 97 to 99.
    for (int r = qMax(0, rows.size() - count); r < rows.size(); ++r) {
        for (int v = 0; v < statistics.size(); ++v) {
            double x = 0;
            // A cell without a number still takes a position, so each tag's window stays as long
            // as the list of rows.
            if (numberOf(rows.at(r).values.value(v), x))
                statistics[v].append(x);
            else
                statistics[v].appendNothing();
        }
    }
    updateStatistics();
}

void DataLoggerTable::dropStatistics(int count)
{
    const QVector<DataLoggerRow>& rows = rowModel->getRows();
    for (int r = 0; r < qMin(count, rows.size()); ++r) {
        for (int v = 0; v < statistics.size(); ++v) {
            double x = 0;
            const bool number = numberOf(rows.at(r).values.value(v), x);
            // The window does not keep every value, so the sample supplies again what was added
            // for it.
            statistics[v].dropOldest(number, x);
        }
    }
}

void DataLoggerTable::updateStatistics()
{
    QVariantList made;
    int kind = -1;
    for (const StatisticKind& statistic : StatisticKinds) {
        // Counted before the skip, so kind stays the position in StatisticKinds: with only the
        // average enabled it is 2.
        ++kind;
        if (!(this->*statistic.enabled)())
            continue;
        QStringList cells;
        for (int c = 0; c < shownColumns.size(); ++c) {
            const ShownColumn& column = shownColumns.at(c);
            // An enabled statistic implies a lead column, so the label lands in cell 0 and not
            // over a tag.
            if (column.valueIndex < 0)
                cells.append(c == 0 ? QString::fromLatin1(statistic.label) : QString());
            else if (column.valueIndex >= statistics.size() || statistics.at(column.valueIndex).count() == 0)
                cells.append(QString());
            else
                cells.append(valueText(statisticValue(statistics.at(column.valueIndex), kind), column.tagName));
        }
        made.append(cells);
    }
    // New samples that leave the shown texts as they were cause no signal.
    if (made == statisticRows)
        return;
    statisticRows = made;
    emit statisticsChanged();
}

} // namespace orvan
