/*
 * Turns signals of devices, alarms, security and storage into sentences posted to one
 * Notifications list. The watch methods only connect, so they report changes from then on, and
 * calling one twice for the same source would handle each change twice. Device codes run through
 * deviceStatusChanged(), which holds back an outage for the grace time and tells of the return
 * only when the outage was told. The key of a post decides what counts as a repeat: a key with a
 * time in it gives each event its own row, one without gathers them on one row.
 */
#include "OperatorNotices.h"

#include "Notifications.h"

#include "alarms/AlarmManager.h"
#include "alarms/AlarmSummaryGroup.h"
#include "devices/ClientDevice.h"
#include "devices/DeviceError.h"
#include "devices/IODeviceManager.h"
#include "security/SecurityManager.h"
#include "storage/StorageWatcher.h"

#include <QTimer>

#include <algorithm>

namespace orvan {

namespace {

const QString DeviceKind = QStringLiteral("device");
const QString TimeFormat = QStringLiteral("hh:mm:ss");

// Codes of a device that does not answer at all, as opposed to one that answers badly.
bool isOffline(int code)
{
    return code == DeviceError::ConnectFailed || code == DeviceError::ConnectionLost
            || code == DeviceError::Timeout;
}

// Gives at most two units and cuts off the rest: 125 becomes "2 min 5 s", 3725 becomes "1 h 2
// min".
QString duration(qint64 seconds)
{
    if (seconds < 60)
        return QStringLiteral("%1 s").arg(seconds);
    if (seconds < 3600)
        return QStringLiteral("%1 min %2 s").arg(seconds / 60).arg(seconds % 60);
    return QStringLiteral("%1 h %2 min").arg(seconds / 3600).arg(seconds % 3600 / 60);
}

} // namespace

OperatorNotices::OperatorNotices(Notifications& notifications, QObject* parent)
    : QObject(parent)
    , notifications(notifications)
{
}

// Goes through the devices present at the call, so the project must be loaded by then.
void OperatorNotices::watchDevices(const IODeviceManager& devices)
{
    for (ClientDevice* device : devices.getStatusDevices()) {
        const QString name = device->getName();
        // A serial line with a device per station is as offline as its worst station: that
        // station says so by its name ("line.station"), the line only when its own polling or
        // port fails.
        const QList<ClientDevice*> stations = device->getStationDevices();
        connect(device, &IODevice::errorCodeChanged, this, [this, name, stations](int code) {
            // Evaluated when the line's code changes, so the stations' codes of that moment
            // decide. With the line at Timeout and one station at ConnectionLost, nothing is
            // passed on for the line; a return to None always is.
            const bool stationSaysIt = std::any_of(stations.cbegin(), stations.cend(),
                                                   [](const ClientDevice* station) { return isOffline(station->errorCode()); });
            if (!(isOffline(code) && stationSaysIt))
                deviceStatusChanged(name, code);
        });
    }
}

void OperatorNotices::watchSecurity(const SecurityManager& security)
{
    // The current level is read when the touch is refused, so the text names the login of that
    // moment.
    connect(&security, &SecurityManager::touchRefused, this, [this, &security](int level) {
        accessRefused(level, security.currentLevel());
    });
}

void OperatorNotices::watchAlarms(const AlarmManager& alarms)
{
    for (AlarmSummaryGroup* group : alarms.getAlarmSummaryGroups())
        watchAlarmGroup(*group);
}

// A new row is an alarm raised, or cleared without a raise kept; a changed row is one cleared
// or acknowledged.
void OperatorNotices::watchAlarmGroup(const AlarmSummaryGroup& group)
{
    connect(&group, &AlarmSummaryGroup::rowAdded, this, [this, &group](qint64 number) {
        // The signal carries only a number; the row is looked up, and skipped when it is not
        // found.
        if (const AlarmSummaryGroup::Row* row = group.row(number))
            row->isActive() ? alarmRaised(*row) : alarmCleared(group, *row);
    });
    connect(&group, &AlarmSummaryGroup::rowChanged, this, [this, &group](qint64 number) {
        const AlarmSummaryGroup::Row* row = group.row(number);
        if (row && !row->isActive())
            alarmCleared(group, *row);
    });
}

void OperatorNotices::alarmRaised(const AlarmSummaryGroup::Row& alarm)
{
    // Handing both values to one arg() call keeps a "%1" inside the description as plain text. The
    // set time in the key gives each raising its own row.
    notifications.post(QStringLiteral("Alarm at %1: %2").arg(alarm.setTime.toString(TimeFormat), alarm.description),
                       QStringLiteral("alarm"),
                       QStringLiteral("alarm:%1:%2").arg(alarm.handlerIndex).arg(alarm.setTime.toMSecsSinceEpoch()));
}

void OperatorNotices::alarmCleared(const AlarmSummaryGroup& group, const AlarmSummaryGroup::Row& alarm)
{
    // Each alarm's clears share one notification, counted; a cleared row acknowledged later
    // is not cleared again.
    const QString key = QStringLiteral("cleared:%1:%2").arg(group.getGroupIndex()).arg(alarm.handlerIndex);
    // An alarm not told of before gets an empty time here, which a real clear time does not equal.
    // This is a reference, so the assignment below updates the hash.
    QDateTime& announced = lastClearAnnounced[key];
    if (announced == alarm.clearTime)
        return;
    announced = alarm.clearTime;
    notifications.post(QStringLiteral("Alarm cleared at %1: %2").arg(alarm.clearTime.toString(TimeFormat), alarm.description),
                       QStringLiteral("alarm"), key);
}

void OperatorNotices::watchStorage(const StorageWatcher& storage)
{
    connect(&storage, &StorageWatcher::mediumProblem, this, [this](const QString& message) {
        // Without a key the text itself is the key, so the same message again is counted and
        // another one gets its own row.
        notifications.post(QStringLiteral("History cannot be stored: ") + message, QStringLiteral("storage"));
    });
}

void OperatorNotices::deviceStatusChanged(const QString& device, int code, const QDateTime& at)
{
    const auto offline = offlineSince.find(device);
    if (code == DeviceError::None) {
        if (offline == offlineSince.end())
            return;
        // Copied before the erase, which makes the iterator invalid.
        const QDateTime since = offline.value();
        offlineSince.erase(offline);
        // Back before the operator was told: nothing to tell.
        if (!announcedOffline.remove(device))
            return;
        notifications.post(QStringLiteral("%1 is back online since %2 (it was offline for %3).")
                                   .arg(device, at.toString(TimeFormat), duration(since.secsTo(at))),
                           DeviceKind, QStringLiteral("back:%1:%2").arg(device).arg(at.toMSecsSinceEpoch()));
        return;
    }
    if (isOffline(code)) {
        // Another way of not answering is the same time offline.
        if (offline != offlineSince.end())
            return;
        offlineSince.insert(device, at);
        if (offlineGrace <= 0) {
            announceOffline(device, code, at);
            return;
        }
        // A device that answers again within the grace (a connection made again) is not news.
        QTimer::singleShot(offlineGrace, this, [this, device, code, at] {
            // The start time identifies the outage: after a return the lookup gives an empty time,
            // after a new outage a later one, and in both cases this timer tells nothing. With the
            // default 3000 ms, a device lost at 1 s, back at 2 s and lost again at 2.5 s is told
            // of once, at 5.5 s, as offline since 2.5 s.
            if (offlineSince.value(device) == at)
                announceOffline(device, code, at);
        });
        return;
    }
    // Codes without a text, unknown ones among them, post nothing.
    const QString problem = deviceProblem(code);
    if (!problem.isEmpty())
        notifications.post(QStringLiteral("%1: %2.").arg(device, problem), DeviceKind,
                           QStringLiteral("problem:%1:%2").arg(device).arg(code));
}

void OperatorNotices::announceOffline(const QString& device, int code, const QDateTime& since)
{
    // Marks the outage as told; without this the return would pass in silence.
    announcedOffline.insert(device);
    notifications.post(QStringLiteral("%1 is offline since %2: %3. Its values on screen are not current.")
                               .arg(device, since.toString(TimeFormat), deviceProblem(code)),
                       DeviceKind, QStringLiteral("offline:%1:%2").arg(device).arg(since.toMSecsSinceEpoch()));
}

void OperatorNotices::accessRefused(int neededLevel, int currentLevel)
{
    // Level 0 or below reads as nobody logged in. The text is also the key here, so refusals with
    // other levels get their own row.
    const QString who = currentLevel > 0 ? QStringLiteral("the user logged in has level %1").arg(currentLevel)
                                         : QStringLiteral("nobody is logged in");
    notifications.post(QStringLiteral("Not allowed: this needs a login with level %1 or higher (%2).")
                               .arg(neededLevel)
                               .arg(who),
                       QStringLiteral("login"));
}

// The texts are parts of a sentence: callers put the device before them and the period after.
// Empty means there is nothing to tell.
QString OperatorNotices::deviceProblem(int code)
{
    switch (code) {
    case DeviceError::ConnectFailed:
        return QStringLiteral("no connection can be made to it");
    case DeviceError::ConnectionLost:
        return QStringLiteral("the connection to it was lost");
    case DeviceError::Timeout:
        return QStringLiteral("it does not answer");
    case DeviceError::ExceptionResponse:
        return QStringLiteral("it refuses a request (an address it does not have?)");
    case DeviceError::MalformedResponse:
        return QStringLiteral("its answers cannot be read");
    case DeviceError::Configuration:
        return QStringLiteral("its settings in the project cannot be used");
    case DeviceError::ListenFailed:
        return QStringLiteral("its port cannot be opened");
    default:
        return QString();
    }
}

} // namespace orvan
