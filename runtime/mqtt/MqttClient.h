#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

struct mosquitto;
struct mosquitto_message;

namespace orvan {

struct MqttSettings;

// One connection to an MQTT broker. The network runs on a thread of its own: the connection
// is made in the background, lost connections are made again with a growing delay (1 s to
// 30 s), and no call here waits for the network. Signals are delivered on this object's thread.
class MqttClient : public QObject
{
    Q_OBJECT

public:
    explicit MqttClient(QObject* parent = nullptr);
    // Closes without a last message.
    ~MqttClient() override;

    // Starts connecting; the broker keeps willPayload on willTopic (retained) for the case that
    // the panel goes without close(). False, with the reason, when the settings cannot be used.
    bool open(const MqttSettings& settings, const QString& willTopic, const QByteArray& willPayload,
              QString* error);
    // Sends a last retained message when connected, disconnects and ends the network thread.
    void close(const QString& lastTopic = QString(), const QByteArray& lastPayload = QByteArray());

    bool isConnected() const { return connectedNow.load(); }

    // Queues the message for the network thread; false when not connected. Thread-safe.
    bool publish(const QByteArray& topic, const QByteArray& payload, int qos, bool retain);
    bool subscribe(const QString& pattern, int qos);

signals:
    void connected();
    void disconnected();
    void messageReceived(const QString& topic, const QByteArray& payload);

private:
    static void onConnect(mosquitto*, void* self, int result);
    static void onDisconnect(mosquitto*, void* self, int result);
    static void onMessage(mosquitto*, void* self, const mosquitto_message* message);

    // The network thread: connects, runs the client's loop (which makes lost connections
    // again), and tries again with a growing delay when a connection cannot be made at all.
    void run(QByteArray host, int port, int keepAlive);

    mosquitto* handle = nullptr;
    std::atomic<bool> connectedNow { false };
    std::atomic<bool> unreachedTold { false };
    QString brokerName;
    std::thread network;
    std::mutex stopMutex;
    std::condition_variable stopRequested;
    bool stopping = false;
};

} // namespace orvan
