/*
 * Runs one libmosquitto connection on a network thread and turns its callbacks into Qt signals.
 * open() configures the handle completely and then starts run(), which connects and loops until
 * close() asks it to stop, joins it and destroys the handle. The static callbacks get the object
 * back through the user pointer and post to its thread with queued calls. connectedNow and
 * unreachedTold are atomic because both threads use them, while handle and brokerName change only
 * when no network thread is running.
 */
#include "MqttClient.h"

#include "MqttSettings.h"
#include "logging/RuntimeLogging.h"

#include <QFile>
#include <QMetaObject>

#include <mosquitto.h>
#include <mutex>

namespace orvan {

namespace {

// The library has to be initialized before any other call to it; call_once keeps that to one time
// however many clients are made, on whatever threads.
void initializeLibrary()
{
    static std::once_flag once;
    std::call_once(once, [] { mosquitto_lib_init(); });
}

QString reason(int code)
{
    // MOSQ_ERR_ERRNO only says that the cause is in errno, so this has to run before another call
    // overwrites it.
    return code == MOSQ_ERR_ERRNO ? QString::fromLocal8Bit(strerror(errno))
                                  : QString::fromUtf8(mosquitto_strerror(code));
}

} // namespace

MqttClient::MqttClient(QObject* parent)
    : QObject(parent)
{
    initializeLibrary();
}

MqttClient::~MqttClient()
{
    close();
}

bool MqttClient::open(const MqttSettings& settings, const QString& willTopic, const QByteArray& willPayload,
                      QString* error)
{
    // Opening again ends the earlier connection first: assigning to a std::thread that is still
    // joinable would terminate the program.
    close();
    const QByteArray clientId = settings.clientId.toUtf8();
    // The true asks for a clean session: the broker forgets subscriptions when the connection
    // ends, so they must be made again after each connected(). The last argument comes back to the
    // callbacks as self.
    handle = mosquitto_new(clientId.constData(), true, this);
    if (!handle) {
        *error = QStringLiteral("the MQTT client could not be made: ") + QString::fromLocal8Bit(strerror(errno));
        return false;
    }
    mosquitto_int_option(handle, MOSQ_OPT_PROTOCOL_VERSION, MQTT_PROTOCOL_V311);
    mosquitto_connect_callback_set(handle, &MqttClient::onConnect);
    mosquitto_disconnect_callback_set(handle, &MqttClient::onDisconnect);
    mosquitto_message_callback_set(handle, &MqttClient::onMessage);
    // Applies to reconnects made inside mosquitto_loop_forever; run() keeps a delay of its own for
    // attempts that fail before the loop starts.
    mosquitto_reconnect_delay_set(handle, 1, 30, true);

    // The reason is read before the handle is destroyed, which could change errno. The null handle
    // makes close(), publish() and subscribe() treat the client as not open.
    auto fail = [&](const QString& what, int code) {
        *error = what + reason(code);
        mosquitto_destroy(handle);
        handle = nullptr;
        return false;
    };
    int code = MOSQ_ERR_SUCCESS;
    if (!settings.userName.isEmpty()) {
        const QByteArray user = settings.userName.toUtf8();
        code = mosquitto_username_pw_set(handle, user.constData(),
                                         settings.password.isEmpty() ? nullptr : settings.password.constData());
        if (code != MOSQ_ERR_SUCCESS)
            return fail(QStringLiteral("the MQTT user name cannot be used: "), code);
    }
    if (settings.tls) {
        const QByteArray caFile = QFile::encodeName(settings.caFile);
        // The library needs a CA file or a CA directory, so without a configured file the system's
        // certificate directory is used.
        code = mosquitto_tls_set(handle, caFile.isEmpty() ? nullptr : caFile.constData(),
                                 caFile.isEmpty() ? "/etc/ssl/certs" : nullptr, nullptr, nullptr, nullptr);
        if (code != MOSQ_ERR_SUCCESS)
            return fail(QStringLiteral("TLS cannot be set up for MQTT: "), code);
    }
    const QByteArray will = willTopic.toUtf8();
    if (!will.isEmpty()) {
        // The will is part of the connect request, so it has to be set before the thread starts
        // connecting.
        code = mosquitto_will_set(handle, will.constData(), willPayload.size(), willPayload.constData(), 1, true);
        if (code != MOSQ_ERR_SUCCESS)
            return fail(QStringLiteral("the MQTT last will cannot be set: "), code);
    }
    // Tells the library that its loop runs on a thread the caller made, while other threads call
    // publish and subscribe.
    code = mosquitto_threaded_set(handle, true);
    if (code != MOSQ_ERR_SUCCESS)
        return fail(QStringLiteral("the MQTT client cannot run on a thread of its own: "), code);
    // Needs no lock, because no network thread exists yet; clears what an earlier close() left
    // set.
    stopping = false;
    brokerName = settings.host;
    unreachedTold = false;
    // A lambda, not the member function: a thread type named after this class would be
    // exported from the library.
    network = std::thread([this, host = settings.host.toUtf8(), port = int(settings.port),
                           keepAlive = settings.keepAliveSeconds] { run(host, port, keepAlive); });
    return true;
}

// Takes its arguments by value, so it does not depend on the caller's settings after open()
// returns. Failed attempts are spaced 1, 2, 4, 8, 16 and then 30 seconds apart.
void MqttClient::run(QByteArray host, int port, int keepAlive)
{
    int delaySeconds = 1;
    for (;;) {
        const int code = mosquitto_connect_async(handle, host.constData(), port, keepAlive);
        if (code == MOSQ_ERR_SUCCESS) {
            // Returns once disconnected on purpose, or after an error the loop does not mend.
            mosquitto_loop_forever(handle, 1000, 1);
        } else if (!unreachedTold.exchange(true)) {
            qCWarning(mqtt).noquote() << "MQTT broker" << brokerName << "not reached:" << reason(code)
                                      << "- trying again";
        }
        std::unique_lock<std::mutex> lock(stopMutex);
        // The predicate is checked before sleeping too, so a close() that came while the loop was
        // still running ends the thread without a delay.
        if (stopRequested.wait_for(lock, std::chrono::seconds(delaySeconds), [this] { return stopping; }))
            return;
        delaySeconds = qMin(delaySeconds * 2, 30);
    }
}

void MqttClient::close(const QString& lastTopic, const QByteArray& lastPayload)
{
    if (!handle)
        return;
    // Queued before the disconnect, since publish() refuses messages once the connection is gone.
    if (connectedNow.load() && !lastTopic.isEmpty())
        publish(lastTopic.toUtf8(), lastPayload, 1, true);
    {
        // Set under the mutex so run() cannot miss the wake-up between checking the flag and going
        // to sleep, and set before the disconnect so run() finds it when the loop returns.
        std::lock_guard<std::mutex> lock(stopMutex);
        stopping = true;
    }
    // A disconnect ends the client's loop once the queued messages are out.
    mosquitto_disconnect(handle);
    stopRequested.notify_all();
    if (network.joinable())
        network.join();
    // Only after the join, because the loop and its callbacks use the handle until the thread
    // ends.
    mosquitto_destroy(handle);
    handle = nullptr;
    connectedNow = false;
}

bool MqttClient::publish(const QByteArray& topic, const QByteArray& payload, int qos, bool retain)
{
    // Refusing here keeps messages from piling up in the library during an outage. True means
    // accepted by the library, not delivered.
    if (!handle || !connectedNow.load())
        return false;
    return mosquitto_publish(handle, nullptr, topic.constData(), payload.size(), payload.constData(), qos, retain)
           == MOSQ_ERR_SUCCESS;
}

bool MqttClient::subscribe(const QString& pattern, int qos)
{
    if (!handle)
        return false;
    const QByteArray name = pattern.toUtf8();
    return mosquitto_subscribe(handle, nullptr, name.constData(), qos) == MOSQ_ERR_SUCCESS;
}

// Called on the network thread for each answer to a connect, including automatic reconnects, so
// connected() can be emitted many times in one open().
void MqttClient::onConnect(mosquitto*, void* self, int result)
{
    auto* client = static_cast<MqttClient*>(self);
    if (result != 0) {
        qCWarning(mqtt).noquote() << "MQTT broker refused the connection:" << mosquitto_connack_string(result);
        return;
    }
    client->connectedNow = true;
    client->unreachedTold = false;
    QMetaObject::invokeMethod(client, [client] { emit client->connected(); }, Qt::QueuedConnection);
}

void MqttClient::onDisconnect(mosquitto*, void* self, int)
{
    auto* client = static_cast<MqttClient*>(self);
    // The old value tells a lost connection from one that was never made, so disconnected() is
    // posted only after a connection that was up.
    if (!client->connectedNow.exchange(false)) {
        // A connection that could not be made is tried again; said once until one is made.
        if (!client->unreachedTold.exchange(true))
            qCWarning(mqtt).noquote() << "MQTT broker" << client->brokerName << "not reached - trying again";
        return;
    }
    QMetaObject::invokeMethod(client, [client] { emit client->disconnected(); }, Qt::QueuedConnection);
}

void MqttClient::onMessage(mosquitto*, void* self, const mosquitto_message* message)
{
    auto* client = static_cast<MqttClient*>(self);
    // The library frees the message when this callback returns, so topic and payload are copied
    // before the queued call. The payload is taken by length and may hold zero bytes.
    const QString topic = QString::fromUtf8(message->topic);
    const QByteArray payload(static_cast<const char*>(message->payload), message->payloadlen);
    QMetaObject::invokeMethod(client, [client, topic, payload] { emit client->messageReceived(topic, payload); },
                              Qt::QueuedConnection);
}

} // namespace orvan
