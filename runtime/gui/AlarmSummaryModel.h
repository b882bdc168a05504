#pragma once

#include "alarms/AlarmSummaryGroup.h"

#include <QAbstractListModel>
#include <QColor>
#include <QPointer>
#include <QVector>

namespace orvan {

class AlarmSummary;

// The rows an alarm summary shows: the events of its alarm group that pass its filter, newest
// first. Follows the group row by row, so a new event costs one row, not the whole list.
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
    int groupRowAt(int row) const;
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
        int groupRow = -1;
        bool clearing = false;
    };

    void groupRowAdded(int groupRow);
    void groupRowChanged(int groupRow);
    void addEntry(const Entry& entry);
    void updateEntry(int entryIndex);
    State stateOf(const Entry& entry, const AlarmSummaryGroup::Row& row) const;
    bool passes(const Entry& entry) const;
    // Position of an entry in the shown list (ascending entry indexes), or where it would go.
    int shownPosition(int entryIndex) const;
    int rowOfPosition(int position) const { return shown.size() - 1 - position; }
    const Entry* entryAtRow(int row) const;
    // A copy of the group's row; the group's list is not held, so the group never copies it.
    AlarmSummaryGroup::Row groupRow(int index) const;

    AlarmSummary& summary;
    QPointer<AlarmSummaryGroup> group;
    QVector<Entry> entries;
    // Indexes into entries of the rows shown, oldest first; the view shows them reversed.
    QVector<int> shown;
    QVector<QMetaObject::Connection> connections;
};

} // namespace orvan
