#pragma once

#include "alarms/AlarmSummaryGroup.h"

#include <QAbstractListModel>
#include <QColor>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QVector>

namespace orvan {

class AlarmSummary;

// The rows an alarm summary shows: the events of its alarm group that pass its filter, newest
// first. Follows the group row by row, so a new event costs one row, not the whole list, and
// finds a group row's events through an index, not by a search. Events of rows the group
// dropped go with them.
class AlarmSummaryModel : public QAbstractListModel
{
    Q_OBJECT
    Q_PROPERTY(int count READ rowCount NOTIFY countChanged)

public:
    enum Roles {
        CellsRole = Qt::UserRole + 1,
        TextColorRole,
        StateRole,
        GroupRowRole,
    };

    // What a row shows of its alarm: raised and not acknowledged, acknowledged, or cleared.
    enum State {
        Occurs,
        Acknowledged,
        Released,
    };
    Q_ENUM(State)

    explicit AlarmSummaryModel(AlarmSummary& summary);
    ~AlarmSummaryModel() override;

    void setGroup(AlarmSummaryGroup* group);
    AlarmSummaryGroup* getGroup() const { return group; }
    // Builds the rows again after a change of filter, columns or colours.
    void rebuild();

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // The group row behind a shown row; -1 outside the list.
    qint64 groupRowAt(int row) const;
    Q_INVOKABLE QStringList cellsAt(int row) const;
    Q_INVOKABLE QColor textColorAt(int row) const;
    Q_INVOKABLE int stateAt(int row) const;

signals:
    void countChanged();

private:
    // One event: the raise of a group row, or, when the summary shows clearings as events of
    // their own, its clearing.
    struct Entry
    {
        qint64 groupRow = -1; // -1 once the group dropped the row
        bool clearing = false;
    };
    // The entry numbers of a group row's raise and clearing; -1 for none.
    struct RowEntries
    {
        qint64 raise = -1;
        qint64 clearing = -1;
    };

    void groupRowAdded(qint64 groupRow);
    void groupRowChanged(qint64 groupRow);
    void groupRowsDropped();
    void groupRowsReset();
    void addEntry(const Entry& entry);
    void updateEntry(qint64 entryNumber);
    void removeEntry(qint64 entryNumber);
    void hideAt(int position);
    // The entry numbers shown, in order, as the filter passes them now.
    QList<qint64> passingEntries() const;
    State stateOf(const Entry& entry, const AlarmSummaryGroup::Row& row) const;
    bool passes(const Entry& entry) const;
    // Position of an entry in the shown list (ascending entry numbers), or where it would go.
    int shownPosition(qint64 entryNumber) const;
    int rowOfPosition(int position) const { return shown.size() - 1 - position; }
    const Entry& entry(qint64 number) const { return entries.at(int(number - firstEntry)); }
    const Entry* entryAtRow(int row) const;
    // A copy of the group's row; an empty row for one it does not keep.
    AlarmSummaryGroup::Row groupRow(qint64 number) const;

    AlarmSummary& summary;
    QPointer<AlarmSummaryGroup> group;
    // Events in the order they happened; the first is entry number firstEntry.
    QList<Entry> entries;
    qint64 firstEntry = 0;
    QHash<qint64, RowEntries> entriesOfRow;
    // The oldest group row the entries may still hold.
    qint64 firstGroupRow = 0;
    // Numbers of the entries shown, oldest first; the view shows them reversed.
    QList<qint64> shown;
    QVector<QMetaObject::Connection> connections;
};

} // namespace orvan
