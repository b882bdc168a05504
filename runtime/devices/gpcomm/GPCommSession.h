#pragma once

#include "devices/RateBucket.h"
#include "tags/Tag.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QJsonArray>
#include <QJsonObject>
#include <QMultiHash>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QTimer>
#include <QVariant>

#include <memory>
#include <mutex>


class QIODevice;
class QTcpSocket;
class QWebSocket;

namespace orvan {

class ConnectionGuard;
class GPCommServerDevice;
class Subscription;

// One client of the tag server. Requests are JSON objects, one per line over TCP or one per
// WebSocket message; each gets one answer object, which repeats the request's "id":
//   {"auth": TOKEN}                  -> {"auth": true|false}
//   {"read": [ADDRESS, ...]}         -> {"values": {ADDRESS: VALUE, ...}, "quality": {ADDRESS:
//                                       "good"|"stale"|"bad", ...}, "time": {ADDRESS: TIME, ...},
//                                       "unknown": [...]}
//   {"subscribe": [ADDRESS, ...]}    -> the same, then {"values", "quality", "time"} as the tags
//                                       change, at most once per tag in 50 ms; a subscribed tag
//                                       is polled by its device as a shown one is
//   {"unsubscribe": [ADDRESS, ...]}  -> {"unsubscribed": [...]}
//   {"write": {ADDRESS: VALUE, ...}} -> {"written": [...], "clamped": [...], "unknown": [...],
//                                       "refused": [...], "reasons": {ADDRESS: REASON, ...}}
//                                       once every device has confirmed or failed its write;
//                                       a reason is "device offline", "read-only address",
//                                       "out of range" or "refused"; it may come after the
//                                       answers to later messages, which "id" tells apart
// A malformed or oversized message, one of more than MaxAddresses addresses, or more messages
// than the rate allows, is answered with {"error": TEXT}; past a limit of those the client is
// disconnected. The work a client makes is bounded: at most MessagesPerTurn of its messages
// are handled before other clients get their turn, and past AddressesPerSecond addresses a
// second its further messages wait (over TCP in the socket, over WebSocket in a short queue).
// A client that does not read never makes the panel hold more than the latest value per
// subscribed tag. Lives on the server thread: it reads tags through their samples, and its
// writes go to the tags' own thread.
class GPCommSession : public QObject
{
    Q_OBJECT

public:
    static constexpr int MaxMessageBytes = 64 * 1024;
    static constexpr int UpdateIntervalMs = 50;
    static constexpr int QualitySweepMs = 500;
    static constexpr int MessagesPerSecond = 200;
    static constexpr int MaxErrors = 20;
    static constexpr int MaxAddresses = 1000;
    static constexpr int AddressesPerSecond = 10000;
    // A client that has asked for fewer addresses a second than this lately is served even
    // while the server's budget for all clients is spent, so that a flood of others cannot
    // keep a light client waiting.
    static constexpr int LightAddressesPerSecond = 100;
    static constexpr int MessagesPerTurn = 4;
    static constexpr int MaxQueuedMessages = 32;
    // Unsent output past which updates wait, and past which a client that does not read is
    // dropped.
    static constexpr qint64 UpdateBacklogBytes = 64 * 1024;
    static constexpr qint64 MaxBacklogBytes = 1024 * 1024;

    // A TCP client under the guard, which closes it when it stalls in the middle of a line.
    GPCommSession(GPCommServerDevice& server, QTcpSocket* socket, ConnectionGuard* guard = nullptr);
    GPCommSession(GPCommServerDevice& server, QWebSocket* socket);
    ~GPCommSession() override;

    // Handles one request as received and sends its answer: at once, or once the writes it
    // asks for have ended.
    void handleMessage(const QByteArray& message);
    // Output waiting to be sent, in bytes.
    qint64 backlog() const;

signals:
    void finished();

private:
    void setUpUpdates();
    void resumeUpdates();
    bool takeAddressList(const QJsonValue& addresses, QJsonObject& answer, QJsonArray& list);
    bool withinAddressLimit(int count, QJsonObject& answer);
    void readLines();
    void enqueue(const QByteArray& message);
    void processInbox();
    void scheduleProcessing(int delayMs);
    void receive(const QByteArray& message);
    void send(const QJsonObject& answer);
    void disconnectClient(const QString& reason);
    bool countError(QJsonObject& answer, const QString& text);

    QJsonObject read(const QJsonValue& addresses, bool subscribe);
    QJsonObject unsubscribe(const QJsonValue& addresses);
    void write(const QJsonValue& values, QJsonObject& answer);
    void tagChanged(Tag* tag);
    void flushUpdates();
    void sweepQualities();

    // Lets the changes of subscribed tags, posted from their threads, reach the session while
    // it lives.
    struct Presence
    {
        std::mutex mutex;
        GPCommSession* session = nullptr;
    };

    GPCommServerDevice& server;
    std::shared_ptr<Presence> presence;
    QPointer<QTcpSocket> tcp;
    QPointer<ConnectionGuard> guard;
    QPointer<QWebSocket> webSocket;
    // WebSocket output not yet written, as counted by the socket's bytesWritten.
    qint64 webSocketBacklog = 0;
    QByteArray pendingInput;
    bool authenticated = false;
    int errors = 0;
    bool closing = false;

    RateBucket rate { MessagesPerSecond };
    RateBucket work { AddressesPerSecond };
    RateBucket light { LightAddressesPerSecond };
    QList<QByteArray> inbox;
    bool processingScheduled = false;

    void watch(Tag* tag);

    QMultiHash<Tag*, QString> subscribedAddresses;
    // One subscription per subscribed tag keeps it polled and reports its changes.
    QHash<Tag*, Subscription*> watches;
    QHash<Tag*, Tag::Quality> sentQuality; // the quality a client last learned of
    QSet<Tag*> changedTags;
    QTimer updateTimer;
    QTimer qualitySweep;
};

} // namespace orvan
