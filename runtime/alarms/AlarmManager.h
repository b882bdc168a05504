#pragma once

#include <QList>
#include <QMap>
#include <QObject>
#include <QString>

namespace orvan {

class AlarmSummaryGroup;

// The alarm groups of the project by number, and where their saved events are kept.
class AlarmManager : public QObject
{
    Q_OBJECT

public:
    explicit AlarmManager(QObject* parent = nullptr);
    ~AlarmManager() override;

    // Registers the group under its number and keeps it: a group without a parent becomes
    // this manager's child. A later group with the same number takes the number over.
    void addAlarmSummaryGroups(int groupNumber, AlarmSummaryGroup& group);
    AlarmSummaryGroup* getAlarmSummaryGroup(int groupNumber) const;
    QList<AlarmSummaryGroup*> getAlarmSummaryGroups() const { return groups.values(); }
    // The alarms of every registered group.
    int alarmCount() const;

    // Given to every group registered from now on; empty keeps events in memory only.
    void setStorageDirectory(const QString& directory) { storageDirectory = directory; }
    QString getStorageDirectory() const { return storageDirectory; }

signals:
    void alarmSummaryGroupAdded(int groupNumber);

private:
    QMap<int, AlarmSummaryGroup*> groups;
    QString storageDirectory;
};

} // namespace orvan
