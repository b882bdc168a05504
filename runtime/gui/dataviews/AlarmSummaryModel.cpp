/*
 * Turns the rows of an alarm group into a flat list with the newest event first, filtered by the
 * summary's settings. An entry stands for a raise or, when the summary asks for it, a clearing,
 * and has a running number that stays the same until the next rebuild. The numbers that pass the
 * filter are kept ascending in shown, so list rows run through it backwards. The group's signals
 * add, update or drop single entries where they can, while a new group or a changed setting
 * rebuilds everything. Cells, colours and states are worked out from the group's row at each
 * request.
 */
#include "gui/dataviews/AlarmSummaryModel.h"

#include "alarms/AlarmColumn.h"
#include "alarms/AlarmStatusColumn.h"
#include "gui/dataviews/AlarmSummary.h"

#include <algorithm>

namespace orvan {

namespace {

// The time of day first: a column too narrow for the whole text still shows when it happened.
QString timeText(const QDateTime& time)
{
    return time.isValid() ? time.toString(QStringLiteral("hh:mm:ss yyyy/MM/dd")) : QString();
}

// A value with the column's decimals; -1 shows it as it comes.
QString valueText(const QVariant& value, int valuePoint)
{
    if (!value.isValid())
        return QString();
    bool number = false;
    const double x = value.toDouble(&number);
    // Text stays as it is even when it reads as a number. With valuePoint 1 the number 12.34
    // becomes 12.3, while the text 12.34 is left alone.
    if (!number || valuePoint < 0 || value.type() == QVariant::String)
        return value.toString();
    return QString::number(x, 'f', valuePoint);
}

} // namespace

AlarmSummaryModel::AlarmSummaryModel(AlarmSummary& summary)
    : summary(summary)
{
}

AlarmSummaryModel::~AlarmSummaryModel() = default;

void AlarmSummaryModel::setGroup(AlarmSummaryGroup* newGroup)
{
    if (group == newGroup)
        return;
    // The old group's signals are cut first; its row numbers would otherwise be looked up in the
    // new group.
    for (const QMetaObject::Connection& connection : qAsConst(connections))
        disconnect(connection);
    connections.clear();
    group = newGroup;
    if (group) {
        connections.append(connect(group, &AlarmSummaryGroup::rowAdded, this, &AlarmSummaryModel::groupRowAdded));
        connections.append(connect(group, &AlarmSummaryGroup::rowChanged, this, &AlarmSummaryModel::groupRowChanged));
        connections.append(
            connect(group, &AlarmSummaryGroup::rowsDropped, this, &AlarmSummaryModel::groupRowsDropped));
        connections.append(connect(group, &AlarmSummaryGroup::rowsReset, this, &AlarmSummaryModel::groupRowsReset));
    }
    rebuild();
}

AlarmSummaryGroup::Row AlarmSummaryModel::groupRow(qint64 number) const
{
    const AlarmSummaryGroup::Row* row = group ? group->row(number) : nullptr;
    return row ? *row : AlarmSummaryGroup::Row();
}

void AlarmSummaryModel::rebuild()
{
    beginResetModel();
    entries.clear();
    entriesOfRow.clear();
    firstEntry = 0;
    firstGroupRow = group ? group->firstRow() : 0;
    shown.clear();
    if (group) {
        const QList<AlarmSummaryGroup::Row> rows = group->getRows();
        const qint64 first = group->firstRow();
        for (int i = 0; i < rows.size(); ++i) {
            entries.append(Entry { first + i, false });
            // Only a row with both times gets a second entry; one without a set time keeps its
            // single entry, placed by its clear time.
            if (summary.getCreateNewClearRows() && rows.at(i).setTime.isValid() && rows.at(i).clearTime.isValid())
                entries.append(Entry { first + i, true });
        }
        // Events in the order they happened, a clearing at its own time.
        const auto eventTime = [&rows, first](const Entry& entry) {
            const AlarmSummaryGroup::Row& row = rows.at(int(entry.groupRow - first));
            return entry.clearing || !row.setTime.isValid() ? row.clearTime : row.setTime;
        };
        // Say alarm A is raised at 10:00 and cleared at 10:05, and B is raised at 10:02. With
        // clearings as rows, the entries go in as A, A's clearing, B and come out as A, B, A's
        // clearing. Being stable, the sort leaves a raise before its clearing when both times are
        // equal.
        std::stable_sort(entries.begin(), entries.end(), [&](const Entry& a, const Entry& b) {
            return eventTime(a) < eventTime(b);
        });
        // Recorded only after the sort, which moves entries. Numbers equal indexes here because
        // firstEntry is 0.
        for (int i = 0; i < entries.size(); ++i) {
            RowEntries& ofRow = entriesOfRow[entries.at(i).groupRow];
            (entries.at(i).clearing ? ofRow.clearing : ofRow.raise) = i;
        }
        shown = passingEntries();
    }
    endResetModel();
    emit countChanged();
}

QList<qint64> AlarmSummaryModel::passingEntries() const
{
    QList<qint64> passing;
    for (int i = 0; i < entries.size(); ++i) {
        if (entries.at(i).groupRow >= 0 && passes(entries.at(i)))
            passing.append(firstEntry + i);
    }
    return passing;
}

void AlarmSummaryModel::groupRowAdded(qint64 number)
{
    // Only the group's last row can be appended as the newest event. With firstRow 5 and three
    // rows that is number 7; a 6 would rebuild the list.
    if (!group || number != group->firstRow() + group->rowCount() - 1) {
        rebuild();
        return;
    }
    addEntry(Entry { number, false });
}

void AlarmSummaryModel::groupRowChanged(qint64 number)
{
    const auto found = entriesOfRow.constFind(number);
    if (found == entriesOfRow.cend())
        return;
    const RowEntries ofRow = *found;
    if (ofRow.clearing >= 0)
        updateEntry(ofRow.clearing);
    if (ofRow.raise >= 0)
        updateEntry(ofRow.raise);
    const AlarmSummaryGroup::Row row = groupRow(number);
    // An alarm that has now cleared gets its clearing entry here, once: after that ofRow.clearing
    // is no longer negative.
    if (summary.getCreateNewClearRows() && ofRow.clearing < 0 && row.setTime.isValid() && row.clearTime.isValid())
        addEntry(Entry { number, true });
}

void AlarmSummaryModel::groupRowsDropped()
{
    const qint64 firstKept = group ? group->firstRow() : firstGroupRow;
    for (; firstGroupRow < firstKept; ++firstGroupRow) {
        const auto found = entriesOfRow.find(firstGroupRow);
        if (found == entriesOfRow.end())
            continue;
        if (found->raise >= 0)
            removeEntry(found->raise);
        if (found->clearing >= 0)
            removeEntry(found->clearing);
        entriesOfRow.erase(found);
    }
    // Dropped entries in the middle wait until they reach the front.
    while (!entries.isEmpty() && entries.constFirst().groupRow < 0) {
        // firstEntry grows with each removal, so number minus firstEntry remains the index. If row
        // 0 has entries 0 and 2 and row 1 has entry 1, dropping row 0 frees entry 0 only; entry 2
        // goes when row 1 is dropped.
        entries.removeFirst();
        ++firstEntry;
    }
}

void AlarmSummaryModel::groupRowsReset()
{
    // Every row may have changed: one pass over the entries, a reset only when the rows
    // shown are others.
    if (!group || group->rowCount() != entriesOfRow.size()) {
        // entriesOfRow has one key per group row, so a different count means the entries no longer
        // match the group.
        rebuild();
        return;
    }
    const QList<qint64> passing = passingEntries();
    if (passing != shown) {
        beginResetModel();
        shown = passing;
        endResetModel();
        emit countChanged();
    } else if (!shown.isEmpty()) {
        // The same rows are shown, but their contents may differ, so views must read them all
        // again.
        emit dataChanged(index(0), index(shown.size() - 1));
    }
}

void AlarmSummaryModel::addEntry(const Entry& added)
{
    // Taken before the append: with firstEntry 3 and four entries the new one is number 7. An
    // entry the filter hides is stored too, so a later change can show it.
    const qint64 number = firstEntry + entries.size();
    entries.append(added);
    RowEntries& ofRow = entriesOfRow[added.groupRow];
    (added.clearing ? ofRow.clearing : ofRow.raise) = number;
    if (!passes(added))
        return;
    // The newest event is the first row.
    beginInsertRows(QModelIndex(), 0, 0);
    shown.append(number);
    endInsertRows();
    emit countChanged();
}

void AlarmSummaryModel::removeEntry(qint64 number)
{
    // The position is where the number would stand, which may hold another entry or be the end,
    // hence the comparison.
    const int position = shownPosition(number);
    if (position < shown.size() && shown.at(position) == number)
        hideAt(position);
    // Only marked, since taking it out of the middle would shift the index of later entries.
    entries[int(number - firstEntry)].groupRow = -1;
}

void AlarmSummaryModel::hideAt(int position)
{
    const int row = rowOfPosition(position);
    beginRemoveRows(QModelIndex(), row, row);
    shown.removeAt(position);
    endRemoveRows();
    emit countChanged();
}

void AlarmSummaryModel::updateEntry(qint64 number)
{
    const int position = shownPosition(number);
    const bool isShown = position < shown.size() && shown.at(position) == number;
    const bool show = passes(entry(number));
    if (isShown && show) {
        const QModelIndex changed = index(rowOfPosition(position));
        emit dataChanged(changed, changed);
    } else if (isShown) {
        hideAt(position);
    } else if (show) {
        // Shown rows are newest first: the row lands after the newer ones.
        const int row = shown.size() - position;
        // With 2, 5 and 9 shown, entry 7 gets position 2 and row 3 - 2 = 1, right after 9 in row
        // 0.
        beginInsertRows(QModelIndex(), row, row);
        shown.insert(position, number);
        endInsertRows();
        emit countChanged();
    }
}

int AlarmSummaryModel::shownPosition(qint64 number) const
{
    // The binary search relies on shown being ascending; every insertion must keep it so.
    return int(std::lower_bound(shown.cbegin(), shown.cend(), number) - shown.cbegin());
}

AlarmSummaryModel::State AlarmSummaryModel::stateOf(const Entry& entry, const AlarmSummaryGroup::Row& row) const
{
    if (entry.clearing || !row.setTime.isValid())
        return Released;
    // With clearings as rows of their own, the raise keeps showing how it was raised.
    if (!summary.getCreateNewClearRows() && !row.isActive())
        return Released;
    return row.isAcknowledged() ? Acknowledged : Occurs;
}

bool AlarmSummaryModel::passes(const Entry& entry) const
{
    const AlarmSummaryGroup::Row row = groupRow(entry.groupRow);
    // The active filter overrides the other three. It judges a raise by the alarm itself, so a
    // cleared alarm is hidden even where stateOf still calls its raise Occurs.
    if (summary.getActiveFilter())
        return !entry.clearing && row.isActive();
    const bool warning = summary.getWarningFilter();
    const bool clear = summary.getClearFilter();
    const bool acked = summary.getAckedFilter();
    if (!warning && !clear && !acked)
        return true;
    // With only the clear filter on, a cleared alarm shows as its raise when clearings have no
    // rows of their own, else as its clearing entry alone.
    switch (stateOf(entry, row)) {
    case Occurs:
        return warning;
    case Acknowledged:
        return acked;
    case Released:
        return clear;
    }
    return false;
}

const AlarmSummaryModel::Entry* AlarmSummaryModel::entryAtRow(int row) const
{
    if (row < 0 || row >= shown.size())
        return nullptr;
    return &entry(shown.at(rowOfPosition(row)));
}

qint64 AlarmSummaryModel::groupRowAt(int row) const
{
    const Entry* entry = entryAtRow(row);
    return entry ? entry->groupRow : -1;
}

int AlarmSummaryModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : shown.size();
}

QStringList AlarmSummaryModel::cellsAt(int rowIndex) const
{
    const Entry* entry = entryAtRow(rowIndex);
    if (!entry)
        return {};
    const AlarmSummaryGroup::Row row = groupRow(entry->groupRow);
    const State state = stateOf(*entry, row);
    QStringList cells;
    const QList<AlarmColumn*> columns = summary.getAlarmColumns();
    for (const AlarmColumn* column : columns) {
        if (column->isInterestColumn()) {
            // Interest values are keyed by the tag index as text, so index 3 is looked up under
            // "3".
            cells.append(valueText(row.interestValues.value(QString::number(column->getInterestTagIndex())),
                                   column->getValuePoint()));
            continue;
        }
        // Every branch appends exactly one cell, so the cells stay in step with the column titles
        // and widths.
        switch (column->getColumnType()) {
        case AlarmColumn::AlarmTime:
            // The same choice as in rebuild, so the time shown agrees with the sort order.
            cells.append(timeText(entry->clearing || !row.setTime.isValid() ? row.clearTime : row.setTime));
            break;
        case AlarmColumn::Device:
            cells.append(row.deviceAddress);
            break;
        case AlarmColumn::Value:
            cells.append(valueText(row.value, column->getValuePoint()));
            break;
        case AlarmColumn::AlarmDescription:
            cells.append(row.description);
            break;
        case AlarmColumn::AlarmStatus: {
            const auto* status = qobject_cast<const AlarmStatusColumn*>(column);
            cells.append(status ? status->statusText(state != Released) : QString());
            break;
        }
        case AlarmColumn::AckTime:
            cells.append(timeText(row.ackTime));
            break;
        case AlarmColumn::ClearTime:
            cells.append(timeText(row.clearTime));
            break;
        default:
            cells.append(QString());
            break;
        }
    }
    return cells;
}

QColor AlarmSummaryModel::textColorAt(int rowIndex) const
{
    const Entry* entry = entryAtRow(rowIndex);
    if (!entry)
        return {};
    const AlarmSummaryGroup::Row row = groupRow(entry->groupRow);
    const QHash<int, AlarmSummary::LevelColors> colors = summary.getAlarmLevelColors();
    const auto found = colors.constFind(row.level);
    // A level without colours of its own uses the summary's font colour.
    if (found == colors.constEnd())
        return summary.getFontColor();
    switch (stateOf(*entry, row)) {
    case Occurs:
        return found->occurs;
    case Acknowledged:
        return found->acknowledgment;
    case Released:
        return found->release;
    }
    return summary.getFontColor();
}

int AlarmSummaryModel::stateAt(int rowIndex) const
{
    const Entry* entry = entryAtRow(rowIndex);
    return entry ? int(stateOf(*entry, groupRow(entry->groupRow))) : -1;
}

QVariant AlarmSummaryModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= shown.size())
        return {};
    switch (role) {
    case CellsRole:
        return cellsAt(index.row());
    case TextColorRole:
        return textColorAt(index.row());
    case StateRole:
        return stateAt(index.row());
    case GroupRowRole:
        return groupRowAt(index.row());
    default:
        return {};
    }
}

QHash<int, QByteArray> AlarmSummaryModel::roleNames() const
{
    // QML delegates read the roles by these names, so a renamed one must be renamed there too.
    return {
        { CellsRole, "cells" },
        { TextColorRole, "textColor" },
        { StateRole, "alarmState" },
        { GroupRowRole, "groupRow" },
    };
}

} // namespace orvan
