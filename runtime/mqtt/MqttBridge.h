#pragma once

#include "MqttSettings.h"
#include "tags/Tag.h"

#include <QElapsedTimer>
#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QTimer>
#include <QVariant>

namespace orvan {

class AlarmManager;
class MqttClient;
class TagManager;

// Shares the panel's tags with an MQTT broker. Every published tag is a retained message on
// "<prefix>/tags/<tag>" with {"value", "quality", "time"}, sent when it changes, at most once
// a period per tag (changes in between are coalesced into the latest); the panel's state is
// the retained "online"/"offline" on "<prefix>/status" ("offline" also as the last will);
// alarm events go to "<prefix>/alarms". A message on "<prefix>/write/<tag>" writes a tag the
// settings let the broker write, and is answered on "<prefix>/write-result/<tag>".
//
// While the broker is away nothing queues up but which tags changed: once it is back every
// published tag is sent with its latest value, so a broker that lost its retained messages
// gets them again. All calls on the GUI thread; the network never blocks it.
class MqttBridge : public QObject
{
    Q_OBJECT

public:
    MqttBridge(TagManager& tags, AlarmManager* alarms, const MqttSettings& settings, QObject* parent = nullptr);
    ~MqttBridge() override;

    // Connects to the broker (in the background) and starts following the tags and alarms.
    bool start(QString* error);
    // Publishes "offline", disconnects and stops following.
    void stop();

    bool isConnected() const;
    QString topic(const QString& kind, const QString& tagName = QString()) const;
    // Messages handed to the network so far (tags, status, alarms, results).
    quint64 publishedCount() const { return published; }

    // Alarm events kept while the broker is away, oldest dropped first.
    static constexpr int maxQueuedAlarmEvents = 1000;

signals:
    // A write from the broker was taken ("written") or refused (the reason), after its result
    // message went out: for a tag of a device, once the device confirmed or failed it.
    void writeHandled(const QString& tagName, const QString& result);

private:
    void followTags();
    void followAlarms();
    void markChanged(Tag* tag);
    void publishPending();
    void publishTag(Tag* tag);
    void publishAll();
    void publishAlarm(const QString& kind, const QVariant& event);
    void onConnected();
    void onMessage(const QString& topic, const QByteArray& payload);
    void answerWrite(const QString& tagName, const Tag::WriteResult& result);
    // The reason a write cannot be taken, or an empty string when it went to the tag (whose
    // outcome is answered when it is known).
    QString writeTag(const QString& tagName, const QByteArray& payload);
    bool send(const QString& topic, const QByteArray& payload, bool retain);
    bool send(const QByteArray& topic, const QByteArray& payload, bool retain);

    TagManager& tagManager;
    AlarmManager* alarmManager;
    const MqttSettings settings;
    const TagNamePatterns writable;
    MqttClient* client;
    QList<Tag*> publishedTags;
    QHash<Tag*, QByteArray> tagTopics;
    // When each tag was last sent (on clock), and the tags changed since that are not due yet.
    QHash<Tag*, qint64> lastSent;
    QSet<Tag*> pending;
    QElapsedTimer clock;
    QTimer pendingTimer;
    QList<QByteArray> queuedAlarms;
    quint64 published = 0;
    bool running = false;
};

} // namespace orvan
