/*
 * Keeps a bounded list model in which a key has at most one row, ordered by its latest post.
 * post() looks first among the dismissed keys, then among the rows, and adds a row only when both
 * fail. The unread count changes through setUnread(), which signals only a real change, so an edit
 * of an entry's unread flag must be paired with a call to it.
 */
#include "Notifications.h"

namespace orvan {

// At least 1, so that a full list has a last row for post() to take out.
Notifications::Notifications(int capacity, QObject* parent)
    : QAbstractListModel(parent)
    , capacity(qMax(1, capacity))
{
}

void Notifications::post(const QString& text, const QString& kind, const QString& key)
{
    const QString id = key.isEmpty() ? text : key;
    const auto seen = dismissed.find(id);
    if (seen != dismissed.end()) {
        ++seen.value();
        return;
    }
    const int row = rowOf(id);
    if (row >= 0) {
        // A repeat may bring a newer wording (a later "since" time) under the same key.
        entries[row].text = text;
        countAgain(row);
        return;
    }
    // The last row is the one posted longest ago, since repeats move up. Its count goes with it:
    // the same key posted later starts again at 1.
    if (entries.size() >= capacity) {
        beginRemoveRows(QModelIndex(), entries.size() - 1, entries.size() - 1);
        if (entries.takeLast().unread)
            setUnread(unread - 1);
        endRemoveRows();
    }
    const QDateTime now = QDateTime::currentDateTime();
    beginInsertRows(QModelIndex(), 0, 0);
    entries.prepend(Entry{id, text, kind, now, now, 1, true});
    endInsertRows();
    setUnread(unread + 1);
    emit countChanged();
}

void Notifications::countAgain(int row)
{
    Entry& entry = entries[row];
    ++entry.repeats;
    entry.last = QDateTime::currentDateTime();
    if (!entry.unread) {
        entry.unread = true;
        setUnread(unread + 1);
    }
    if (row > 0) {
        beginMoveRows(QModelIndex(), row, row, QModelIndex(), 0);
        entries.move(row, 0);
        endMoveRows();
    }
    // Sent after the move, when the entry is at row 0. No roles are named, so views also read
    // again the text that post() may have replaced.
    emit dataChanged(index(0), index(0));
}

void Notifications::dismiss(int row)
{
    if (row < 0 || row >= entries.size())
        return;
    beginRemoveRows(QModelIndex(), row, row);
    const Entry entry = entries.takeAt(row);
    endRemoveRows();
    // The total so far carries over, so repeats() goes on from it: 3 before the dismissal and one
    // post after it give 4.
    dismissed.insert(entry.key, entry.repeats);
    if (entry.unread)
        setUnread(unread - 1);
    emit countChanged();
}

void Notifications::markAllRead()
{
    // Past this check a row exists, so the last index below is valid.
    if (unread == 0)
        return;
    for (Entry& entry : entries)
        entry.unread = false;
    setUnread(0);
    emit dataChanged(index(0), index(entries.size() - 1), {UnreadRole});
}

int Notifications::repeats(const QString& key) const
{
    const int row = rowOf(key);
    return row >= 0 ? entries.at(row).repeats : dismissed.value(key);
}

int Notifications::rowOf(const QString& key) const
{
    for (int row = 0; row < entries.size(); ++row) {
        if (entries.at(row).key == key)
            return row;
    }
    return -1;
}

void Notifications::setUnread(int value)
{
    if (unread == value)
        return;
    unread = value;
    emit unreadCountChanged();
}

int Notifications::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : entries.size();
}

QVariant Notifications::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= entries.size())
        return QVariant();
    const Entry& entry = entries.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case TextRole:
        return entry.text;
    case KindRole:
        return entry.kind;
    case FirstTimeRole:
        return entry.first;
    case LastTimeRole:
        return entry.last;
    case RepeatsRole:
        return entry.repeats;
    case UnreadRole:
        return entry.unread;
    default:
        return QVariant();
    }
}

QHash<int, QByteArray> Notifications::roleNames() const
{
    return {{TextRole, "text"}, {KindRole, "kind"}, {FirstTimeRole, "firstTime"},
            {LastTimeRole, "lastTime"}, {RepeatsRole, "repeats"}, {UnreadRole, "unread"}};
}

} // namespace orvan
