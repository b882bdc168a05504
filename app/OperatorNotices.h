#pragma once

#include "alarms/AlarmSummaryGroup.h"

#include <QDateTime>
#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>

namespace orvan {

class AlarmManager;
class IODeviceManager;
class Notifications;
class SecurityManager;
class StorageWatcher;

// Puts what the operator needs to know into the operator's notifications, in plain words: a
// device that stops answering and since when, and its return; a touch refused for want of a
// login; a raised or cleared alarm; trouble with the storage of history.
class OperatorNotices : public QObject
{
    Q_OBJECT

public:
    explicit OperatorNotices(Notifications& notifications, QObject* parent = nullptr);

    void watchDevices(const IODeviceManager& devices);
    void watchSecurity(const SecurityManager& security);
    void watchAlarms(const AlarmManager& alarms);
    void watchAlarmGroup(const AlarmSummaryGroup& group);
    void watchStorage(const StorageWatcher& storage);

    // A device's error code changed (docs/device-error-codes.md), at that time.
    void deviceStatusChanged(const QString& device, int code, const QDateTime& at = QDateTime::currentDateTime());
    void accessRefused(int neededLevel, int currentLevel);
    void alarmRaised(const AlarmSummaryGroup::Row& alarm);
    void alarmCleared(const AlarmSummaryGroup& group, const AlarmSummaryGroup::Row& alarm);
    // How long a device must stay offline before the operator is told (0: at once).
    void setOfflineGrace(int milliseconds) { offlineGrace = milliseconds; }

    static QString deviceProblem(int code);

private:
    void announceOffline(const QString& device, int code, const QDateTime& since);

    Notifications& notifications;
    // Devices now offline, by name, with the time they stopped answering; those the operator
    // has been told of.
    QHash<QString, QDateTime> offlineSince;
    QSet<QString> announcedOffline;
    // The clear time last told of each alarm, by its notification's key.
    QHash<QString, QDateTime> lastClearAnnounced;
    int offlineGrace = 3000;
};

} // namespace orvan
