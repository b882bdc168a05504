#pragma once

#include <orvan/OrvanExport.h>

#include <QList>
#include <QMap>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QSet>
#include <QString>

namespace orvan {

class AlarmSummaryGroup;
class AlarmSummaryView;

// The alarm groups of the project by number.
class ORVAN_EXPORT AlarmManager : public QObject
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

    // The alarm summaries of the pages. A connected summary shows the group of its initial
    // alarm group number, which may be set after connecting.
    void addAlarmSummary(AlarmSummaryView& summary);
    void connectAlarmSummary(AlarmSummaryView& summary);
    QList<AlarmSummaryView*> getAlarmSummaries() const;
    bool isConnected(const AlarmSummaryView& summary) const;
    // Null when the summary is not connected or no group has its number.
    AlarmSummaryGroup* getAlarmSummaryGroupOf(const AlarmSummaryView& summary) const;

signals:
    void alarmSummaryGroupAdded(int groupNumber);

private:
    QMap<int, AlarmSummaryGroup*> groups;
    QList<QPair<QPointer<QObject>, AlarmSummaryView*>> summaries; // the page object, its view
    QSet<const AlarmSummaryView*> connectedSummaries;
};

} // namespace orvan
