/*
 * Turns raise and clear events into rows, and writes each change of a row to the database when
 * events are saved. A raise appends a row; a clearing finds the alarm's newest active row through
 * activeRows and completes it. Two numberings run side by side: row numbers address the list and
 * restart at 0 when saved rows are read, while a row's sequence is its database key. prepareDb
 * comes before saving or reading, as both return early without a medium. Signals go out once list,
 * index and count agree.
 */
#include "alarms/AlarmSummaryGroup.h"

#include "alarms/AlarmEventHandler.h"
#include "alarms/AlarmEventHandlerGroup.h"
#include "storage/StorageMedium.h"
#include "storage/StorageWatcher.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>


namespace orvan {

namespace {

// Leaves all three times and the sequence unset; the caller fills in setTime or clearTime, which
// decides whether the row counts as active.
AlarmSummaryGroup::Row rowFromEvent(const QVariantMap& event)
{
    AlarmSummaryGroup::Row row;
    row.handlerIndex = event.value(QStringLiteral("handlerIndex"), -1).toInt();
    row.tagName = event.value(QStringLiteral("tagName")).toString();
    row.deviceAddress = event.value(QStringLiteral("deviceAddress")).toString();
    row.description = event.value(QStringLiteral("description")).toString();
    row.level = event.value(QStringLiteral("level")).toInt();
    row.value = event.value(QStringLiteral("value"));
    row.interestValues = event.value(QStringLiteral("interestValues")).toMap();
    return row;
}

// 0 stands for "no time" in the database, and timeFrom turns it back into an invalid QDateTime, so
// isActive() and isAcknowledged() give the same answer after a reload.
qint64 timeValue(const QDateTime& time)
{
    return time.isValid() ? time.toMSecsSinceEpoch() : qint64(0);
}

QDateTime timeFrom(const QVariant& value)
{
    return value.isNull() || value.toLongLong() == 0 ? QDateTime()
                                                      : QDateTime::fromMSecsSinceEpoch(value.toLongLong());
}

// A value of any type as JSON text, so numbers and texts come back as they went.
QString valueText(const QVariant& value)
{
    return QString::fromUtf8(QJsonDocument(QJsonArray { QJsonValue::fromVariant(value) }).toJson(QJsonDocument::Compact));
}

// Undoes valueText, which wraps the value in an array because a JSON document needs an array or
// object at its root: 12.7 is stored as [12.7] and the text 12 as ["12"].
QVariant valueFrom(const QVariant& text)
{
    return QJsonDocument::fromJson(text.toString().toUtf8()).array().at(0).toVariant();
}

} // namespace

AlarmSummaryGroup::AlarmSummaryGroup(QObject* parent)
    : QObject(parent)
{
}

AlarmSummaryGroup::~AlarmSummaryGroup()
{
    delete handlerGroup;
}

void AlarmSummaryGroup::setAlarmEventHandlerGroup(AlarmEventHandlerGroup* group)
{
    // Without this test, setting the present group again would delete it and keep a dangling
    // pointer.
    if (group == handlerGroup)
        return;
    delete handlerGroup;
    handlerGroup = group;
}

void AlarmSummaryGroup::prepareDb()
{
    medium = saveAlarmEvents ? StorageWatcher::instance()->medium(PersistentDataHandler::InternalMemory) : nullptr;
    // A database that opens late, or one put in place of the first.
    if (medium)
        connect(medium, &StorageMedium::historyOpened, this, &AlarmSummaryGroup::readLateHistory, Qt::UniqueConnection);
}

// The database opened after events were raised: those events, still queued, are numbered
// after the stored ones, which come first. Another database took the place of the first:
// this group's events that are not in it are numbered after its events, so that no update
// lands on an event of that database's history; the list keeps this panel's events.
void AlarmSummaryGroup::readLateHistory()
{
    if (!medium)
        return;
    const bool replaced = medium->historyReplaced();
    // For a late opening the newest event is enough, since only its number is needed; a replaced
    // database has to be compared event by event.
    const QList<QVariantList> newest = medium->select(StorageSchema::SelectAlarmEvents,
                                                      { groupIndex, replaced ? MaximumSavedRows : 1 });
    const qint64 storedLast = newest.isEmpty() ? -1 : newest.first().value(0).toLongLong();
    const qint64 unstored = replaced ? firstEventNotIn(newest) : 0;
    const qint64 offset = medium->continueNumbering(StorageSchema::UpsertAlarmEvent, StorageSchema::DeleteAlarmEventsBefore,
                                                    groupIndex, storedLast, unstored);
    // Rows never saved have sequence -1 and stay out, as unstored is at least 0. If the offset is
    // 42, rows 0 to 2 become 42 to 44 and nextSequence goes from 3 to 45, so rows and queued
    // writes keep naming the same events.
    for (Row& row : rows) {
        if (row.sequence >= unstored)
            row.sequence += offset;
    }
    nextSequence += offset;
    if (!replaced)
        fetchSavedAlarmData();
}

// The lowest number of the rows kept that the stored events (newest first) do not hold as
// the same event: a copy of this panel's database holds its events, another one does not.
qint64 AlarmSummaryGroup::firstEventNotIn(const QList<QVariantList>& stored) const
{
    // Points into stored, which must stay unchanged while the hash is in use.
    QHash<qint64, const QVariantList*> bySequence;
    bySequence.reserve(stored.size());
    for (const QVariantList& record : stored)
        bySequence.insert(record.value(0).toLongLong(), &record);
    for (const Row& row : rows) {
        if (row.sequence < 0)
            continue;
        const QVariantList* record = bySequence.value(row.sequence);
        // A row raised has its raise time; a row only cleared has its clearing time.
        const bool same = record && record->value(1).toInt() == row.handlerIndex
                && record->value(2).toString() == row.tagName
                && record->value(8).toLongLong() == timeValue(row.setTime)
                && (row.setTime.isValid() || record->value(9).toLongLong() == timeValue(row.clearTime));
        // Sequences rise along the list, so the first mismatch marks where renumbering starts:
        // with rows 5, 6 and 7, of which 5 and 6 are stored alike, the result is 7. When all
        // match, nextSequence is returned and no row is moved.
        if (!same)
            return row.sequence;
    }
    return nextSequence;
}

int AlarmSummaryGroup::fetchSavedAlarmData()
{
    if (!medium || !medium->hasDatabase())
        return 0;
    const QList<QVariantList> records = medium->select(StorageSchema::SelectAlarmEvents,
                                                       { groupIndex, MaximumSavedRows });
    QList<Row> saved;
    saved.reserve(records.size());
    // Newest first from the database; the list runs oldest first.
    for (auto it = records.crbegin(); it != records.crend(); ++it) {
        const QVariantList& record = *it;
        Row row;
        row.sequence = record.at(0).toLongLong();
        row.handlerIndex = record.at(1).toInt();
        row.tagName = record.at(2).toString();
        row.deviceAddress = record.at(3).toString();
        row.description = record.at(4).toString();
        row.level = record.at(5).toInt();
        row.value = valueFrom(record.at(6));
        row.interestValues = QJsonDocument::fromJson(record.at(7).toString().toUtf8()).object().toVariantMap();
        row.setTime = timeFrom(record.at(8));
        row.clearTime = timeFrom(record.at(9));
        row.ackTime = timeFrom(record.at(10));
        // New events must be numbered after the saved ones, or their upserts would land on old
        // records.
        nextSequence = qMax(nextSequence, row.sequence + 1);
        saved.append(row);
    }
    if (saved.isEmpty())
        return 0;
    // Numbered from the first saved row again.
    rows = saved + rows;
    // Trimming leaves firstRowNumber at 0, because numbering starts anew here: 10000 saved rows
    // and 3 current ones lose the 3 oldest, and the rest are rows 0 to 9999. Numbers handed out
    // earlier no longer hold, which rowsReset tells the views.
    firstRowNumber = 0;
    while (rows.size() > MaximumSavedRows)
        rows.removeFirst();
    // Comes after trimming, since the index stores final row numbers.
    indexActiveRows();
    for (const Row& row : qAsConst(saved))
        restoreHandlerState(row);
    emit rowsReset();
    emit rowsChanged();
    return saved.size();
}

void AlarmSummaryGroup::indexActiveRows()
{
    activeRows.clear();
    activeCount = 0;
    // Walking from oldest to newest keeps each alarm's numbers ascending, which findActiveRow
    // relies on.
    for (int i = 0; i < rows.size(); ++i) {
        if (rows.at(i).isActive()) {
            activeRows[rows.at(i).handlerIndex].append(firstRowNumber + i);
            ++activeCount;
        }
    }
}

void AlarmSummaryGroup::restoreHandlerState(const Row& row)
{
    if (!row.isActive() || !handlerGroup)
        return;
    if (AlarmEventHandler* handler = handlerGroup->getAlarmEventHandler(row.handlerIndex))
        handler->restoreState(row.setTime, row.isAcknowledged());
}

void AlarmSummaryGroup::saveRow(Row& row)
{
    if (!medium)
        return;
    // A row gets its sequence on its first save and keeps it, so later saves of its clearing or
    // acknowledgement update the same record. The number is written back through the reference, so
    // the caller must pass the row it keeps.
    if (row.sequence < 0) {
        row.sequence = nextSequence++;
        // The database keeps what a restart reads back, and a little more.
        if (row.sequence % 1000 == 0 && row.sequence >= MaximumSavedRows)
            medium->write(StorageSchema::DeleteAlarmEventsBefore, { groupIndex, row.sequence - MaximumSavedRows });
    }
    medium->write(StorageSchema::UpsertAlarmEvent,
                  { groupIndex, row.sequence, row.handlerIndex, row.tagName, row.deviceAddress, row.description,
                    row.level, valueText(row.value),
                    QString::fromUtf8(QJsonDocument(QJsonObject::fromVariantMap(row.interestValues))
                                              .toJson(QJsonDocument::Compact)),
                    timeValue(row.setTime), timeValue(row.clearTime), timeValue(row.ackTime) });
}

QVariantList AlarmSummaryGroup::getRowMaps() const
{
    QVariantList maps;
    maps.reserve(rows.size());
    for (const Row& row : rows) {
        maps.append(QVariantMap {
            { QStringLiteral("handlerIndex"), row.handlerIndex },
            { QStringLiteral("tagName"), row.tagName },
            { QStringLiteral("deviceAddress"), row.deviceAddress },
            { QStringLiteral("description"), row.description },
            { QStringLiteral("level"), row.level },
            { QStringLiteral("value"), row.value },
            { QStringLiteral("interestValues"), row.interestValues },
            { QStringLiteral("setTime"), row.setTime },
            { QStringLiteral("clearTime"), row.clearTime },
            { QStringLiteral("ackTime"), row.ackTime },
            { QStringLiteral("active"), row.isActive() },
            { QStringLiteral("acknowledged"), row.isAcknowledged() },
        });
    }
    return maps;
}

const AlarmSummaryGroup::Row* AlarmSummaryGroup::row(qint64 number) const
{
    // With firstRowNumber 250, number 249 gives -1 and yields null, while 250 is the first
    // element.
    const qint64 index = number - firstRowNumber;
    return index >= 0 && index < rows.size() ? &rows.at(int(index)) : nullptr;
}

// The pointer holds only until rows is next changed.
AlarmSummaryGroup::Row* AlarmSummaryGroup::rowAt(qint64 number)
{
    const qint64 index = number - firstRowNumber;
    return index >= 0 && index < rows.size() ? &rows[int(index)] : nullptr;
}

qint64 AlarmSummaryGroup::findActiveRow(int handlerIndex) const
{
    const auto found = activeRows.constFind(handlerIndex);
    return found == activeRows.cend() || found->isEmpty() ? -1 : found->constLast();
}

void AlarmSummaryGroup::createAlarmSetRow(const QVariant& event)
{
    const QVariantMap data = event.toMap();
    Row row = rowFromEvent(data);
    row.setTime = data.value(QStringLiteral("time")).toDateTime();
    appendRow(row);
}

void AlarmSummaryGroup::appendRow(Row row)
{
    // Saved before it is appended, so that the copy in the list carries its sequence; otherwise
    // the next save would number it again and write a second record.
    saveRow(row);
    rows.append(row);
    // Stays right after dropOldRows, which raises firstRowNumber by one for each row removed: the
    // row appended to a full list 0 to 9999 is number 10000, and remains so when row 0 goes.
    const qint64 number = firstRowNumber + rows.size() - 1;
    if (row.isActive()) {
        activeRows[row.handlerIndex].append(number);
        ++activeCount;
    }
    dropOldRows();
    emit rowAdded(number);
    emit rowsChanged();
}

void AlarmSummaryGroup::dropOldRows()
{
    if (rows.size() <= MaximumSavedRows)
        return;
    while (rows.size() > MaximumSavedRows) {
        const Row& oldest = rows.constFirst();
        // Must happen while the row still exists and firstRowNumber is still its number. If the
        // alarm has no other active row, its later clearing adds a new, cleared row.
        if (oldest.isActive())
            forgetActiveRow(oldest.handlerIndex, firstRowNumber);
        rows.removeFirst();
        ++firstRowNumber;
    }
    emit rowsDropped();
}

void AlarmSummaryGroup::forgetActiveRow(int handlerIndex, qint64 number)
{
    QVector<qint64>& active = activeRows[handlerIndex];
    // The oldest or the newest of a few: cheap either way.
    active.removeOne(number);
    if (active.isEmpty())
        activeRows.remove(handlerIndex);
    // Lowered whether or not the number was found, so callers pass only numbers of rows that are
    // in the index.
    --activeCount;
}

void AlarmSummaryGroup::setCleared(qint64 number, const QDateTime& time)
{
    // Not checked for null: the number has to come straight from findActiveRow.
    Row& row = *rowAt(number);
    forgetActiveRow(row.handlerIndex, number);
    row.clearTime = time;
    saveRow(row);
}

void AlarmSummaryGroup::createAlarmClearedRow(const QVariant& event)
{
    const QVariantMap data = event.toMap();
    const QDateTime time = data.value(QStringLiteral("time")).toDateTime();
    const qint64 number = findActiveRow(data.value(QStringLiteral("handlerIndex"), -1).toInt());
    if (number < 0) {
        Row row = rowFromEvent(data);
        // With a valid clearing time the row is not active, so appendRow leaves it out of the
        // index and the count.
        row.clearTime = time;
        appendRow(row);
        return;
    }
    setCleared(number, time);
    emit rowChanged(number);
    emit rowsChanged();
}

void AlarmSummaryGroup::runAcknowledgeScript(const Row& row) const
{
    if (!handlerGroup)
        return;
    if (AlarmEventHandler* handler = handlerGroup->getAlarmEventHandler(row.handlerIndex))
        handler->acknowledge();
}

void AlarmSummaryGroup::acknowledgeRow(qint64 number)
{
    Row* row = rowAt(number);
    if (!row || row->isAcknowledged())
        return;
    row->ackTime = QDateTime::currentDateTime();
    saveRow(*row);
    // A copy, because slots of the signals below may change the list and leave the pointer
    // dangling.
    const Row acknowledged = *row;
    emit rowChanged(number);
    emit rowsChanged();
    runAcknowledgeScript(acknowledged);
}

void AlarmSummaryGroup::acknowledgeAll()
{
    const QDateTime now = QDateTime::currentDateTime();
    // Handlers are called from copies after the loop and the signals, so nothing they set off can
    // alter rows during the iteration. An alarm with several unacknowledged rows is asked once per
    // row.
    QList<Row> acknowledged;
    for (Row& row : rows) {
        if (row.isAcknowledged())
            continue;
        row.ackTime = now;
        saveRow(row);
        acknowledged.append(row);
    }
    if (acknowledged.isEmpty())
        return;
    emit rowsReset();
    emit rowsChanged();
    for (const Row& row : qAsConst(acknowledged))
        runAcknowledgeScript(row);
}

} // namespace orvan
