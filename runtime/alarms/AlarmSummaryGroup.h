#pragma once

#include "storage/StorageMedium.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <QVariantMap>
#include <QVector>

namespace orvan {

class AlarmEventHandlerGroup;

// The event list of one alarm group, which alarm summaries show. Every raise of an alarm
// adds a row; its clearing and acknowledgement complete that row. With events saved, every
// change of a row is written to the internal medium's database, and the rows are read back
// at start-up, with their alarms taking up the state they were left in.
// Only the newest MaximumSavedRows rows are kept in memory (older ones stay in the database).
// A row is addressed by its number, which it keeps while it is kept: numbers count up from
// firstRow(), the oldest row kept, and are the rows' positions until a row is dropped.
class AlarmSummaryGroup : public QObject
{
    Q_OBJECT
    // The rows for a view: maps with "handlerIndex", "tagName", "deviceAddress", "description",
    // "level", "value", "interestValues", "setTime", "clearTime", "ackTime", "active", "acknowledged".
    Q_PROPERTY(QVariantList rows READ getRowMaps NOTIFY rowsChanged)
    Q_PROPERTY(int activeAlarmCount READ activeAlarmCount NOTIFY rowsChanged)

public:
    // One row of the event list.
    struct Row
    {
        int handlerIndex = -1;
        QString tagName;
        QString deviceAddress;
        QString description;
        int level = 0;
        QVariant value;
        QVariantMap interestValues;
        QDateTime setTime;
        QDateTime clearTime;
        QDateTime ackTime;
        // The row's key in the database; -1 for a row that is not saved.
        qint64 sequence = -1;

        bool isActive() const { return !clearTime.isValid(); }
        bool isAcknowledged() const { return ackTime.isValid(); }
    };

    explicit AlarmSummaryGroup(QObject* parent = nullptr);
    ~AlarmSummaryGroup() override;

    void setGroupIndex(int index) { groupIndex = index; }
    int getGroupIndex() const { return groupIndex; }
    // Takes ownership of the handler group.
    void setAlarmEventHandlerGroup(AlarmEventHandlerGroup* group);
    AlarmEventHandlerGroup* getAlarmEventHandlerGroup() const { return handlerGroup; }
    void setSaveAlarmEvents(bool save) { saveAlarmEvents = save; }
    bool getSaveAlarmEvents() const { return saveAlarmEvents; }
    void setDescription(const QString& text) { description = text; }
    QString getDescription() const { return description; }
    void setRegisteredAlarmTriggerCount(int count) { registeredAlarmTriggerCount = count; }
    int getRegisteredAlarmTriggerCount() const { return registeredAlarmTriggerCount; }

    // Opens the database of saved events when the group saves them and storage is on.
    // Called once the group's alarms exist.
    void prepareDb();
    // Whether prepareDb found a database to save the events in.
    bool isSavingToDb() const { return medium != nullptr; }
    // Reads the rows saved by an earlier run (the newest MaximumSavedRows; the database
    // drops older ones) in front of the current ones; an alarm whose row was still active takes up that state again, so its
    // clearing completes the row. Returns how many rows were read.
    int fetchSavedAlarmData();

    static constexpr int MaximumSavedRows = 10000;

    // The rows kept, oldest first: the first is row firstRow().
    QList<Row> getRows() const { return rows; }
    QVariantList getRowMaps() const;
    int rowCount() const { return rows.size(); }
    qint64 firstRow() const { return firstRowNumber; }
    // The row of that number; null when it is not kept.
    const Row* row(qint64 number) const;
    int activeAlarmCount() const { return activeCount; }

    // Acknowledges the row and asks its alarm for its acknowledge script.
    Q_INVOKABLE void acknowledgeRow(qint64 row);
    // Acknowledges every row in one pass; rowsAcknowledged, not a rowChanged per row.
    Q_INVOKABLE void acknowledgeAll();

public slots:
    void createAlarmSetRow(const QVariant& event);
    // Completes the newest active row of the alarm; without one, adds a cleared row.
    void createAlarmClearedRow(const QVariant& event);

signals:
    void rowAdded(qint64 row);
    void rowChanged(qint64 row);
    // The rows before firstRow() were dropped.
    void rowsDropped();
    // Every row may have changed: saved rows were read in front, or all were acknowledged.
    void rowsReset();
    void rowsChanged();

private:
    Row* rowAt(qint64 number);
    // The newest active row of the alarm; -1 without one.
    qint64 findActiveRow(int handlerIndex) const;
    void appendRow(Row row);
    void dropOldRows();
    void setCleared(qint64 number, const QDateTime& time);
    void forgetActiveRow(int handlerIndex, qint64 number);
    void indexActiveRows();
    void saveRow(Row& row);
    void restoreHandlerState(const Row& row);
    void readLateHistory();
    qint64 firstEventNotIn(const QList<QVariantList>& stored) const;
    void runAcknowledgeScript(const Row& row) const;

    int groupIndex = 0;
    AlarmEventHandlerGroup* handlerGroup = nullptr;
    bool saveAlarmEvents = false;
    QString description;
    int registeredAlarmTriggerCount = 0;
    QPointer<StorageMedium> medium;
    qint64 nextSequence = 0;
    QList<Row> rows;
    qint64 firstRowNumber = 0;
    // Per alarm, the numbers of its active rows, oldest first.
    QHash<int, QVector<qint64>> activeRows;
    int activeCount = 0;
};

} // namespace orvan
