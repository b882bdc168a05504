#pragma once

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>
#include <QVariant>
#include <QVariantMap>

namespace orvan {

class AlarmEventHandlerGroup;

// The event list of one alarm group, which alarm summaries show. Every raise of an alarm
// adds a row; its clearing and acknowledgement complete that row. With events saved and a
// storage directory given, the rows are kept in "alarmgroup<N>.json" there and read back at
// start-up.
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

    // Where saved events go; empty (the default) keeps them in memory only.
    void setStorageDirectory(const QString& directory) { storageDirectory = directory; }
    QString getStorageDirectory() const { return storageDirectory; }
    // The file of the saved events; empty unless prepareDb found events to save.
    QString getDbFilePath() const { return dbFilePath; }

    // Opens the store of saved events: with events saved and a storage directory, creates the
    // directory and names the file. Called once the group's alarms exist.
    void prepareDb();
    // Reads the rows saved by an earlier run in front of the current ones. Returns how many.
    int fetchSavedAlarmData();

    QList<Row> getRows() const { return rows; }
    QVariantList getRowMaps() const;
    int rowCount() const { return rows.size(); }
    int activeAlarmCount() const;

    // Acknowledges the row and asks its alarm for its acknowledge script.
    Q_INVOKABLE void acknowledgeRow(int row);
    Q_INVOKABLE void acknowledgeAll();

public slots:
    void createAlarmSetRow(const QVariant& event);
    // Completes the newest active row of the alarm; without one, adds a cleared row.
    void createAlarmClearedRow(const QVariant& event);

signals:
    void rowAdded(int row);
    void rowChanged(int row);
    void rowsChanged();

private:
    int findActiveRow(int handlerIndex) const;
    void save() const;

    int groupIndex = 0;
    AlarmEventHandlerGroup* handlerGroup = nullptr;
    bool saveAlarmEvents = false;
    QString description;
    int registeredAlarmTriggerCount = 0;
    QString storageDirectory;
    QString dbFilePath;
    QList<Row> rows;
};

} // namespace orvan
