/*
 * Mirrors tags and alarms to an MQTT broker and takes tag writes from it. start() opens the client
 * and follows the tags and alarm handlers; a change then runs through markChanged() to
 * publishTag() at once, or waits in pending for the timer. Each connect sends the followed tags
 * again and empties the alarm queue. Writes run the other way, from onMessage() through writeTag()
 * to ServedWrites, and their outcome returns through answerWrite(). Tag, alarm and answer messages
 * end in the byte-array send(), and running gates the work between start() and stop().
 */
#include "MqttBridge.h"

#include "MqttClient.h"
#include "alarms/AlarmEventHandler.h"
#include "alarms/AlarmEventHandlerGroup.h"
#include "alarms/AlarmManager.h"
#include "alarms/AlarmSummaryGroup.h"
#include "devices/ServedWrites.h"
#include "logging/RuntimeLogging.h"
#include "security/AuditTrail.h"
#include "tags/Tag.h"
#include "tags/TagJson.h"
#include "tags/TagManager.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace orvan {

namespace {

QByteArray compact(const QJsonObject& object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

// A write's payload: {"value": V} or V alone (a JSON number, string or bool).
bool payloadValue(const QByteArray& payload, QVariant& value)
{
    QJsonParseError error;
    // The brackets let a bare value parse as a document: 12 becomes [12]. An empty payload gives
    // no element and "1,2" gives two, so both are refused by the size check.
    const QJsonDocument document = QJsonDocument::fromJson("[" + payload + "]", &error);
    if (error.error != QJsonParseError::NoError || document.array().size() != 1)
        return false;
    QJsonValue json = document.array().first();
    if (json.isObject()) {
        const QJsonObject object = json.toObject();
        if (object.size() != 1 || !object.contains(QLatin1String("value")))
            return false;
        json = object.value(QLatin1String("value"));
    }
    // Refuses null, arrays and an object nested under "value".
    if (!json.isDouble() && !json.isString() && !json.isBool())
        return false;
    value = json.toVariant();
    return true;
}

} // namespace

MqttBridge::MqttBridge(TagManager& tags, AlarmManager* alarms, const MqttSettings& settings, QObject* parent)
    : QObject(parent)
    , tagManager(tags)
    , alarmManager(alarms)
    , settings(settings)
    , writable(settings.writablePatterns)
    , client(new MqttClient(this))
{
    // Tags that changed too soon after their last message go out when their period is over,
    // looked at a few times a period.
    pendingTimer.setInterval(qMax(1, settings.periodMs / 4));
    connect(&pendingTimer, &QTimer::timeout, this, &MqttBridge::publishPending);
    clock.start();
    connect(client, &MqttClient::connected, this, &MqttBridge::onConnected);
    connect(client, &MqttClient::disconnected, this,
            [this] { qCWarning(mqtt).noquote() << "MQTT broker" << this->settings.host << "lost; reconnecting"; });
    connect(client, &MqttClient::messageReceived, this, &MqttBridge::onMessage);
}

MqttBridge::~MqttBridge()
{
    // Stopped here while the client and the pending set still exist, as stop() needs both.
    stop();
}

QString MqttBridge::topic(const QString& kind, const QString& tagName) const
{
    // With the prefix "p", kind "tags" and tag "T1" this gives "p/tags/T1"; without a tag name it
    // gives "p/tags".
    QString name = settings.topicPrefix + QLatin1Char('/') + kind;
    if (!tagName.isEmpty())
        name += QLatin1Char('/') + tagName;
    return name;
}

bool MqttBridge::isConnected() const
{
    return client->isConnected();
}

bool MqttBridge::start(QString* error)
{
    if (running)
        return true;
    if (!client->open(settings, topic(QStringLiteral("status")), "offline", error))
        return false;
    // Set before the tags are followed, because markChanged() drops changes while it is false.
    running = true;
    followTags();
    followAlarms();
    return true;
}

void MqttBridge::stop()
{
    if (!running)
        return;
    // Cleared first, so that changes and messages still arriving are ignored from here on.
    running = false;
    pendingTimer.stop();
    for (Tag* tag : qAsConst(publishedTags))
        disconnect(tag, nullptr, this, nullptr);
    // What changed last goes out before the panel says it is offline.
    for (Tag* tag : std::exchange(pending, {}))
        publishTag(tag);
    client->close(topic(QStringLiteral("status")), "offline");
}

// The bridge is the context object of the connections, so a change made on another thread is
// queued to the bridge's thread; pending and lastSent therefore need no lock.
void MqttBridge::followTags()
{
    const TagNamePatterns published(settings.publishPatterns);
    for (Tag* tag : tagManager.getTags()) {
        if (!published.matches(tag->getName()))
            continue;
        publishedTags.append(tag);
        // The topic is built once per tag, since publishTag() needs it for each message.
        tagTopics.insert(tag, topic(QStringLiteral("tags"), tag->getName()).toUtf8());
        // Tags change on device, script and GUI threads; the bridge takes them on its own.
        connect(tag, &Tag::valueChanged, this, [this, tag] { markChanged(tag); });
        connect(tag, &Tag::qualityChanged, this, [this, tag] { markChanged(tag); });
    }
}

void MqttBridge::followAlarms()
{
    if (!alarmManager)
        return;
    for (AlarmSummaryGroup* group : alarmManager->getAlarmSummaryGroups()) {
        AlarmEventHandlerGroup* handlers = group->getAlarmEventHandlerGroup();
        // A group without handlers is skipped by the null test in the loop condition.
        for (int i = 0; handlers && i < handlers->alarmEventHandlerSize(); ++i) {
            AlarmEventHandler* handler = handlers->getAlarmEventHandler(i);
            connect(handler, &AlarmEventHandler::alarmSet, this,
                    [this](const QVariant& event) { publishAlarm(QStringLiteral("raised"), event); });
            connect(handler, &AlarmEventHandler::alarmCleared, this,
                    [this](const QVariant& event) { publishAlarm(QStringLiteral("cleared"), event); });
            connect(handler, &AlarmEventHandler::alarmAcknowledged, this,
                    [this](const QVariant& event) { publishAlarm(QStringLiteral("acknowledged"), event); });
        }
    }
}

// A change goes out at once unless the tag was sent less than a period ago; then its latest
// value goes out when the period is over.
void MqttBridge::markChanged(Tag* tag)
{
    if (!running)
        return;
    // A tag already waiting is left to the timer. The default of minus one period makes a tag
    // never sent due at once. With a period of 1000 ms and a last message at 5000, a change at
    // 5400 waits for the first timer tick at 6000 or later.
    if (client->isConnected() && !pending.contains(tag)
        && clock.elapsed() - lastSent.value(tag, -settings.periodMs) >= settings.periodMs) {
        publishTag(tag);
        return;
    }
    // A set, so several changes within a period lead to one message with the sample held when it
    // is sent.
    pending.insert(tag);
    if (!pendingTimer.isActive())
        pendingTimer.start();
}

void MqttBridge::publishPending()
{
    // Waiting tags stay in the set while the broker is away; onConnected() sends them with the
    // others.
    if (!client->isConnected())
        return;
    const qint64 now = clock.elapsed();
    for (auto it = pending.begin(); it != pending.end();) {
        if (now - lastSent.value(*it, -settings.periodMs) >= settings.periodMs) {
            publishTag(*it);
            // erase() returns the next entry, so the iterator advances by itself only when the tag
            // is kept.
            it = pending.erase(it);
        } else {
            ++it;
        }
    }
    if (pending.isEmpty())
        pendingTimer.stop();
}

void MqttBridge::publishTag(Tag* tag)
{
    // Retained, so a later subscriber gets the last sample at once. The time is noted only for a
    // message the client took, so a failed one starts no new period.
    if (send(tagTopics.value(tag), TagJson::compactSample(tag->getSample()), true))
        lastSent.insert(tag, clock.elapsed());
}

void MqttBridge::publishAll()
{
    // The waiting tags are among those sent below, so keeping them would send them twice. The
    // period is not looked at here.
    pending.clear();
    for (Tag* tag : qAsConst(publishedTags))
        publishTag(tag);
}

void MqttBridge::publishAlarm(const QString& kind, const QVariant& event)
{
    const QVariantMap data = event.toMap();
    QJsonObject message {
        { QStringLiteral("event"), kind },
        { QStringLiteral("tag"), data.value(QStringLiteral("tagName")).toString() },
        { QStringLiteral("description"), data.value(QStringLiteral("description")).toString() },
        { QStringLiteral("level"), data.value(QStringLiteral("level")).toInt() },
        { QStringLiteral("value"), TagJson::value(data.value(QStringLiteral("value"))) },
        { QStringLiteral("time"), TagJson::time(data.value(QStringLiteral("time")).toDateTime()) },
    };
    const QByteArray payload = compact(message);
    // Not retained: an alarm message is an event, and a later subscriber should not take an old
    // one for new. What the client does not take is queued.
    if (send(topic(QStringLiteral("alarms")), payload, false))
        return;
    queuedAlarms.append(payload);
    // Beyond the limit the oldest event is dropped, which bounds the memory used during a long
    // outage.
    if (queuedAlarms.size() > maxQueuedAlarmEvents)
        queuedAlarms.removeFirst();
}

void MqttBridge::onConnected()
{
    if (!running)
        return;
    qCInfo(mqtt).noquote() << "MQTT broker" << settings.host << "connected";
    // Sent on each connect, and retained so that later subscribers see the state too.
    send(topic(QStringLiteral("status")), "online", true);
    client->subscribe(topic(QStringLiteral("write"), QStringLiteral("#")), settings.qos);
    publishAll();
    // The queue is emptied before sending, and its events go out in the order they were queued.
    for (const QByteArray& alarm : std::exchange(queuedAlarms, {}))
        send(topic(QStringLiteral("alarms")), alarm, false);
}

void MqttBridge::onMessage(const QString& messageTopic, const QByteArray& payload)
{
    // The closing slash keeps the bridge's own answers apart: "p/write-result/T1" does not start
    // with "p/write/".
    const QString writePrefix = topic(QStringLiteral("write")) + QLatin1Char('/');
    if (!running || !messageTopic.startsWith(writePrefix))
        return;
    // Everything after the prefix is the name, so a tag name may contain slashes.
    const QString tagName = messageTopic.mid(writePrefix.size());
    const QString refusal = writeTag(tagName, payload);
    // Only a write refused before it was submitted is answered here; a submitted one is answered
    // by its callback.
    if (!refusal.isEmpty())
        answerWrite(tagName, Tag::WriteResult { false, refusal, false });
}

QString MqttBridge::writeTag(const QString& tagName, const QByteArray& payload)
{
    Tag* tag = tagManager.getTag(tagName);
    if (!tag)
        return QStringLiteral("unknown tag");
    if (!writable.matches(tag->getName()))
        return QStringLiteral("the tag may not be written from the broker");
    QVariant value;
    if (!payloadValue(payload, value))
        return QStringLiteral("malformed payload: a JSON number, string or bool, or {\"value\": ...}, is expected");
    // Answered once the device has confirmed or failed the write, as the tag server's writes
    // are.
    ServedWrites::submit({ { tag, value } }, QLatin1String(AuditTrail::Mqtt), this,
                         [this, tagName](const QVector<Tag::WriteResult>& results) { answerWrite(tagName, results.at(0)); });
    // Empty means the write was handed on, not that it is done.
    return QString();
}

void MqttBridge::answerWrite(const QString& tagName, const Tag::WriteResult& result)
{
    // "clamped" comes only with a written result and "reason" only with a refused one.
    QJsonObject message { { QStringLiteral("result"), result.written ? QStringLiteral("written") : QStringLiteral("refused") } };
    if (result.written)
        message.insert(QStringLiteral("clamped"), result.clamped);
    else
        message.insert(QStringLiteral("reason"), result.reason);
    if (!result.written)
        qCWarning(mqtt).noquote() << "MQTT write to" << tagName << "refused:" << result.reason;
    send(topic(QStringLiteral("write-result"), tagName), compact(message), false);
    emit writeHandled(tagName, result.written ? QStringLiteral("written") : result.reason);
}

bool MqttBridge::send(const QString& messageTopic, const QByteArray& payload, bool retain)
{
    return send(messageTopic.toUtf8(), payload, retain);
}

bool MqttBridge::send(const QByteArray& messageTopic, const QByteArray& payload, bool retain)
{
    if (!client->publish(messageTopic, payload, settings.qos, retain))
        return false;
    // Counts the messages the client took, not those it turned down.
    ++published;
    return true;
}

} // namespace orvan
