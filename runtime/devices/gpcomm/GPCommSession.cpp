/*
 * Serves one client's JSON messages, from bytes to answers. Input from either kind of socket goes
 * into the inbox, which processInbox() empties as the rate budgets allow; handleMessage() runs the
 * requests of one message and sends one answer, which for writes waits until they have ended.
 * Subscribed tags report changes through the session's mailbox into changedTags, and a timer sends
 * them in batches. Session state is touched on the session's thread; `presence` is shared with the
 * reports, to tell late ones that the session is gone. Once `closing` is set, input is ignored and
 * send() does nothing.
 */
#include "devices/gpcomm/GPCommSession.h"

#include "devices/ConnectionGuard.h"
#include "devices/ServedWrites.h"
#include "devices/ThreadMailbox.h"
#include "devices/gpcomm/GPCommServerDevice.h"
#include "security/AuditTrail.h"
#include "tags/Subscription.h"
#include "tags/Tag.h"
#include "tags/TagJson.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTcpSocket>
#include <QWebSocket>

#include <algorithm>
#include <atomic>

namespace orvan {

namespace {

// The "values", "quality" and "time" members of an answer, filled address by address.
struct Samples
{
    void add(const QString& address, const Tag::Sample& sample)
    {
        values.insert(address, TagJson::value(sample.value));
        quality.insert(address, Tag::qualityName(sample.quality));
        time.insert(address, TagJson::time(sample.time));
    }
    void addTo(QJsonObject& answer) const
    {
        answer.insert(QStringLiteral("values"), values);
        answer.insert(QStringLiteral("quality"), quality);
        answer.insert(QStringLiteral("time"), time);
    }

    QJsonObject values;
    QJsonObject quality;
    QJsonObject time;
};

// The answer to one message's writes.
struct WriteAnswer
{
    QJsonArray written;
    QJsonArray clamped;
    QJsonArray refused;
    QJsonObject reasons;

    void record(const QString& address, const Tag::WriteResult& result)
    {
        if (result.written)
            written.append(address);
        else
            refuse(address, result.reason);
        // Apart from the branch above: a clamped write can also be a written one, and then its
        // address is in both lists.
        if (result.clamped)
            clamped.append(address);
    }
    void refuse(const QString& address, const QString& reason)
    {
        refused.append(address);
        reasons.insert(address, reason);
    }
    void addTo(QJsonObject& answer) const
    {
        answer.insert(QStringLiteral("written"), written);
        if (!clamped.isEmpty())
            answer.insert(QStringLiteral("clamped"), clamped);
        if (!refused.isEmpty()) {
            answer.insert(QStringLiteral("refused"), refused);
            answer.insert(QStringLiteral("reasons"), reasons);
        }
    }
};

// Keeps a subscribed tag polled, and tells the session of its changes: the tag delivers them on
// the thread that changed it, and `changed` takes them to the session's. The first delivery,
// of the value the subscription starts with, is not a change.
class TagWatch : public Subscription
{
public:
    TagWatch(Tag& tag, const std::function<void()>& changed, QObject* parent)
        : Subscription(tag.getName(), nullptr, parent)
        , changed(changed)
    {
        // Delivers the starting value through update() while `armed` is still false, which is what
        // keeps it from counting as a change.
        tag.addSubscription(*this);
        armed = true;
    }
    // Detached here because `changed` and `armed` are destroyed before the base destructor runs,
    // and another thread may be delivering.
    ~TagWatch() override { detachFromTags(); }

    void update(const QVariant& value) override
    {
        Subscription::update(value);
        // Only the fact of a change is passed on; the session reads the tag's sample when it
        // sends.
        if (armed)
            changed();
    }
    void updateValidity(bool) override
    {
        if (armed)
            changed();
    }

private:
    const std::function<void()> changed;
    std::atomic<bool> armed { false };
};

} // namespace

GPCommSession::GPCommSession(GPCommServerDevice& server, QTcpSocket* socket, ConnectionGuard* guard)
    : server(server)
    , presence(std::make_shared<Presence>())
    , tcp(socket)
    , guard(guard)
{
    presence->session = this;
    socket->setParent(this);
    // What the session has not yet taken waits in the kernel, where the client's TCP window
    // slows it, not in an unbounded buffer of the socket.
    socket->setReadBufferSize(MaxMessageBytes);
    connect(socket, &QTcpSocket::readyRead, this, &GPCommSession::readLines);
    connect(socket, &QTcpSocket::disconnected, this, &GPCommSession::finished);
    connect(socket, &QTcpSocket::bytesWritten, this, &GPCommSession::resumeUpdates);
    setUpUpdates();
}

GPCommSession::GPCommSession(GPCommServerDevice& server, QWebSocket* socket)
    : server(server)
    , presence(std::make_shared<Presence>())
    , webSocket(socket)
{
    presence->session = this;
    socket->setParent(this);
    socket->setMaxAllowedIncomingMessageSize(MaxMessageBytes);
    socket->setMaxAllowedIncomingFrameSize(MaxMessageBytes);
    connect(socket, &QWebSocket::textMessageReceived, this, [this](const QString& text) { enqueue(text.toUtf8()); });
    connect(socket, &QWebSocket::binaryMessageReceived, this, &GPCommSession::enqueue);
    connect(socket, &QWebSocket::disconnected, this, &GPCommSession::finished);
    connect(socket, &QWebSocket::bytesWritten, this, [this](qint64 bytes) {
        // Kept from going below 0, so that a report larger than what was counted leaves no credit:
        // 100 waiting and 104 written give 0.
        webSocketBacklog = std::max<qint64>(0, webSocketBacklog - bytes);
        resumeUpdates();
    });
    setUpUpdates();
}

void GPCommSession::setUpUpdates()
{
    updateTimer.setSingleShot(true);
    updateTimer.setInterval(UpdateIntervalMs);
    connect(&updateTimer, &QTimer::timeout, this, &GPCommSession::flushUpdates);
    qualitySweep.setInterval(QualitySweepMs);
    connect(&qualitySweep, &QTimer::timeout, this, &GPCommSession::sweepQualities);
}

void GPCommSession::resumeUpdates()
{
    // Picks up changes that flushUpdates() held back for a slow client: bytes have just gone out,
    // so the backlog may have room again.
    if (!changedTags.isEmpty() && !updateTimer.isActive())
        updateTimer.start();
}

GPCommSession::~GPCommSession()
{
    {
        std::lock_guard<std::mutex> locker(presence->mutex);
        // Reports still queued in the mailbox hold `presence` and find null here, so they do
        // nothing.
        presence->session = nullptr;
    }
    qDeleteAll(watches);
    // The socket's last signals must not reach a session that is going away.
    if (tcp) {
        tcp->disconnect(this);
        tcp->abort();
    }
    if (webSocket) {
        webSocket->disconnect(this);
        webSocket->abort();
    }
}

// Lines are taken from the socket only as far as the inbox has room: the rest waits there,
// and a client that sends faster than it is served is slowed by its own TCP window.
void GPCommSession::readLines()
{
    if (!tcp || closing)
        return;
    while (inbox.size() < MaxQueuedMessages && !closing) {
        const int end = pendingInput.indexOf('\n');
        if (end < 0) {
            if (tcp->bytesAvailable() == 0 || pendingInput.size() > MaxMessageBytes)
                break;
            // One byte beyond the limit is let in, so that a buffer of MaxMessageBytes + 1 without
            // a line end proves the line too long. With 10 bytes held, up to MaxMessageBytes - 9
            // more are read.
            pendingInput += tcp->read(MaxMessageBytes + 1 - pendingInput.size());
            continue;
        }
        const QByteArray line = pendingInput.left(end).trimmed();
        pendingInput.remove(0, end + 1);
        if (!line.isEmpty())
            inbox.append(line);
    }
    // A long buffer that still has a line end is only waiting for room in the inbox and is no
    // error.
    if (!closing && pendingInput.size() > MaxMessageBytes && pendingInput.indexOf('\n') < 0) {
        disconnectClient(QStringLiteral("message longer than 64 KiB"));
        return;
    }
    if (guard)
        guard->setMessageBegun(tcp, !pendingInput.isEmpty() && pendingInput.indexOf('\n') < 0);
    processInbox();
}

void GPCommSession::enqueue(const QByteArray& message)
{
    if (closing)
        return;
    // A WebSocket message arrives whole and cannot be left in the socket as a line can, so one too
    // many is dropped and counted as an error.
    if (inbox.size() >= MaxQueuedMessages) {
        QJsonObject answer;
        if (countError(answer, QStringLiteral("too many messages")))
            send(answer);
        return;
    }
    inbox.append(message);
    processInbox();
}

void GPCommSession::scheduleProcessing(int delayMs)
{
    // At most one timer runs, and processInbox() stands still until it fires, so new input does
    // not cut short a wait for the budget.
    if (processingScheduled || closing)
        return;
    processingScheduled = true;
    QTimer::singleShot(delayMs, this, [this] {
        processingScheduled = false;
        // Through readLines() for TCP, since handled messages have made room for lines still in
        // the socket.
        if (tcp)
            readLines();
        else
            processInbox();
    });
}

void GPCommSession::processInbox()
{
    if (processingScheduled)
        return;
    for (int handled = 0; !inbox.isEmpty() && !closing; ++handled) {
        if (handled == MessagesPerTurn) {
            scheduleProcessing(0); // the others' turn first
            return;
        }
        // The client's own budget must allow the message, and besides that either the shared one
        // or the client's light one, so a client whose light budget lasts goes on while others
        // have used up the shared budget.
        if (!work.available() || (!server.workBudget().available() && !light.available())) {
            // The same condition as a time: with waits of 0 ms for work, 300 for the server and 40
            // for light, it is max(0, min(300, 40)) = 40 ms.
            scheduleProcessing(std::max(work.waitMs(), std::min(server.workBudget().waitMs(), light.waitMs())));
            return;
        }
        receive(inbox.takeFirst());
    }
    // The socket does not signal again for bytes it has already announced, so input left behind
    // must be fetched by a new turn.
    if (tcp && !closing && (tcp->bytesAvailable() > 0 || pendingInput.contains('\n')))
        scheduleProcessing(0);
}

void GPCommSession::receive(const QByteArray& message)
{
    if (closing)
        return;
    if (message.size() > MaxMessageBytes) {
        disconnectClient(QStringLiteral("message longer than 64 KiB"));
        return;
    }
    handleMessage(message);
}

void GPCommSession::handleMessage(const QByteArray& message)
{
    QJsonObject answer;
    if (!rate.take()) {
        if (countError(answer, QStringLiteral("too many messages")))
            send(answer);
        return;
    }
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(message, &parseError);
    if (parseError.error != QJsonParseError::NoError || !document.isObject()) {
        if (countError(answer, QStringLiteral("malformed message: a JSON object is expected")))
            send(answer);
        return;
    }
    const QJsonObject request = document.object();
    // Echoed so that the client can match answers, since those to writes can come after the
    // answers to later messages.
    if (request.contains(QLatin1String("id")))
        answer.insert(QStringLiteral("id"), request.value(QLatin1String("id")));

    bool handled = false;
    if (request.contains(QLatin1String("auth"))) {
        // Before the other requests, so one message can bring both the token and a write; a wrong
        // token also takes away an earlier grant.
        authenticated = server.acceptsToken(request.value(QLatin1String("auth")).toString().toUtf8());
        answer.insert(QStringLiteral("auth"), authenticated);
        handled = true;
    }
    const auto merge = [&answer](const QJsonObject& part) {
        for (auto it = part.constBegin(); it != part.constEnd(); ++it)
            answer.insert(it.key(), it.value());
    };
    if (request.contains(QLatin1String("read"))) {
        merge(read(request.value(QLatin1String("read")), false));
        handled = true;
    }
    if (request.contains(QLatin1String("subscribe"))) {
        merge(read(request.value(QLatin1String("subscribe")), true));
        handled = true;
    }
    if (request.contains(QLatin1String("unsubscribe"))) {
        merge(unsubscribe(request.value(QLatin1String("unsubscribe"))));
        handled = true;
    }
    if (request.contains(QLatin1String("write"))) {
        write(request.value(QLatin1String("write")), answer); // answers when the writes end
        return;
    }
    if (!handled && !countError(answer, QStringLiteral("unknown request: auth, read, subscribe, unsubscribe or write is expected")))
        return;
    send(answer);
}

bool GPCommSession::countError(QJsonObject& answer, const QString& text)
{
    answer.insert(QStringLiteral("error"), text);
    // Error number MaxErrors is answered before the disconnect, since send() does nothing once
    // closing; false tells the caller that the answer is out already.
    if (++errors < MaxErrors)
        return true;
    send(answer);
    disconnectClient(QStringLiteral("too many bad messages"));
    return false;
}

bool GPCommSession::takeAddressList(const QJsonValue& addresses, QJsonObject& answer, QJsonArray& list)
{
    if (!addresses.isArray()) {
        // The result can be ignored: handleMessage() sends the answer later, and send() does
        // nothing if this was the last error.
        countError(answer, QStringLiteral("a list of addresses is expected"));
        return false;
    }
    list = addresses.toArray();
    return withinAddressLimit(list.size(), answer);
}

bool GPCommSession::withinAddressLimit(int count, QJsonObject& answer)
{
    if (count > MaxAddresses) {
        countError(answer, QStringLiteral("at most %1 addresses a message").arg(MaxAddresses));
        return false;
    }
    // Charged before any look-up, so unknown addresses cost too. A budget may go into debt: 10
    // left in the server's, less 50 addresses, is -40, and at 20000 a second the wait until 1 is
    // reached is 41 * 1000 / 20000 = 2.05, so 3 ms.
    work.spend(count);
    light.spend(count);
    server.workBudget().spend(count);
    return true;
}

QJsonObject GPCommSession::read(const QJsonValue& addresses, bool subscribe)
{
    QJsonObject answer;
    QJsonArray list;
    if (!takeAddressList(addresses, answer, list))
        return answer;
    Samples samples;
    QJsonArray unknown;
    for (const QJsonValue& entry : list) {
        const QString address = entry.toString();
        Tag* tag = address.isEmpty() ? nullptr : server.boundTag(address);
        if (!tag) {
            unknown.append(entry);
            continue;
        }
        samples.add(address, tag->getSample());
        // Several addresses can belong to one tag: each is entered once, while watch() makes a
        // single watch for the tag.
        if (subscribe && !subscribedAddresses.contains(tag, address)) {
            subscribedAddresses.insert(tag, address);
            watch(tag);
        }
    }
    samples.addTo(answer);
    if (!unknown.isEmpty())
        answer.insert(QStringLiteral("unknown"), unknown);
    return answer;
}

QJsonObject GPCommSession::unsubscribe(const QJsonValue& addresses)
{
    QJsonObject answer;
    QJsonArray list;
    if (!takeAddressList(addresses, answer, list))
        return answer;
    QJsonArray done;
    for (const QJsonValue& entry : list) {
        const QString address = entry.toString();
        Tag* tag = server.boundTag(address);
        if (!tag || !subscribedAddresses.contains(tag, address))
            continue;
        subscribedAddresses.remove(tag, address);
        // The watch goes with the tag's last address; a change waiting to be sent goes too, since
        // no address is left to send it for.
        if (!subscribedAddresses.contains(tag)) {
            delete watches.take(tag);
            changedTags.remove(tag);
            sentQuality.remove(tag);
        }
        done.append(address);
    }
    answer.insert(QStringLiteral("unsubscribed"), done);
    return answer;
}

void GPCommSession::write(const QJsonValue& values, QJsonObject& answer)
{
    if (!values.isObject()) {
        if (countError(answer, QStringLiteral("an object of address and value pairs is expected")))
            send(answer);
        return;
    }
    const QJsonObject writes = values.toObject();
    if (!withinAddressLimit(writes.size(), answer)) {
        send(answer);
        return;
    }
    QJsonArray unknown;
    WriteAnswer outcome;
    QVector<ServedWrites::Write> submitted;
    QStringList submittedAddresses;
    for (auto it = writes.constBegin(); it != writes.constEnd(); ++it) {
        Tag* tag = server.boundTag(it.key());
        if (!tag) {
            unknown.append(it.key());
        } else if (!authenticated) {
            outcome.refuse(it.key(), Tag::Refused);
        } else {
            submitted.append({ tag, it.value().toVariant() });
            submittedAddresses.append(it.key());
        }
    }
    if (!unknown.isEmpty())
        answer.insert(QStringLiteral("unknown"), unknown);
    if (!authenticated && !writes.isEmpty())
        answer.insert(QStringLiteral("error"), QStringLiteral("writes need an authenticated client"));
    // Called even when nothing is submitted, since its callback is what sends the answer. The
    // session is the context, so the callback does not run once it is gone, and `this` stays valid
    // in it.
    ServedWrites::submit(submitted, QLatin1String(AuditTrail::TagServer), this,
                         [this, answer, outcome, submittedAddresses](const QVector<Tag::WriteResult>& results) mutable {
                             for (int i = 0; i < results.size(); ++i)
                                 outcome.record(submittedAddresses.at(i), results.at(i));
                             outcome.addTo(answer);
                             send(answer);
                         });
}

void GPCommSession::watch(Tag* tag)
{
    if (watches.contains(tag))
        return;
    // Fetched here, on the session's thread; `changed` runs on the thread that changed the tag,
    // where ofCurrentThread() would give another mailbox.
    ThreadMailbox* mailbox = ThreadMailbox::ofCurrentThread();
    const std::shared_ptr<Presence> here = presence;
    // Captures `presence` and not the session, which can be deleted while a report is under way.
    const auto changed = [mailbox, here, tag] {
        mailbox->post([here, tag] {
            std::lock_guard<std::mutex> locker(here->mutex);
            if (here->session)
                here->session->tagChanged(tag);
        });
    };
    sentQuality.insert(tag, tag->getQuality());
    watches.insert(tag, new TagWatch(*tag, changed, this));
    if (!qualitySweep.isActive())
        qualitySweep.start();
}

// A change of quality that leaves the value valid (good to stale and back) is no delivery of
// the tag's: it is looked for here.
void GPCommSession::sweepQualities()
{
    for (auto it = watches.cbegin(); it != watches.cend(); ++it) {
        // For a watched tag flushUpdates() alone moves the remembered quality on, so a difference
        // shows again at each sweep until it is sent; entering the tag twice has no effect.
        if (it.key()->getQuality() != sentQuality.value(it.key()))
            tagChanged(it.key());
    }
}

void GPCommSession::tagChanged(Tag* tag)
{
    // A report can still be in the mailbox when the client unsubscribes; it is dropped here.
    if (!subscribedAddresses.contains(tag))
        return;
    changedTags.insert(tag);
    // A running timer is not restarted, so a tag that keeps changing cannot put the update off;
    // five changes within the interval give one entry with the latest value.
    if (!updateTimer.isActive())
        updateTimer.start();
}

void GPCommSession::flushUpdates()
{
    if (closing || changedTags.isEmpty())
        return;
    // A client that reads slowly gets the latest values once it has caught up.
    if (backlog() > UpdateBacklogBytes)
        return;
    Samples samples;
    for (Tag* tag : qAsConst(changedTags)) {
        const Tag::Sample sample = tag->getSample();
        // Taken from the very sample that is sent, so the sweep compares with what the client was
        // told.
        sentQuality.insert(tag, sample.quality);
        const QList<QString> addresses = subscribedAddresses.values(tag);
        for (const QString& address : addresses)
            samples.add(address, sample);
    }
    changedTags.clear();
    QJsonObject update;
    samples.addTo(update);
    send(update);
}

void GPCommSession::send(const QJsonObject& answer)
{
    if (closing)
        return;
    if (backlog() > MaxBacklogBytes) {
        disconnectClient(QStringLiteral("the client does not read its answers"));
        return;
    }
    // Compact JSON escapes line breaks inside strings, so the one appended below for TCP marks the
    // end of the message.
    const QByteArray text = QJsonDocument(answer).toJson(QJsonDocument::Compact);
    if (tcp)
        tcp->write(text + '\n');
    else if (webSocket)
        webSocketBacklog += webSocket->sendTextMessage(QString::fromUtf8(text));
}

qint64 GPCommSession::backlog() const
{
    if (tcp)
        return tcp->bytesToWrite();
    return webSocketBacklog;
}

void GPCommSession::disconnectClient(const QString& reason)
{
    if (closing)
        return;
    // Written directly and not with send(), which would turn back at a full backlog or at
    // `closing`.
    const QByteArray text = QJsonDocument(QJsonObject { { QStringLiteral("error"), reason } }).toJson(QJsonDocument::Compact);
    closing = true;
    updateTimer.stop();
    // The session ends when the socket has sent its last words and closed; a peer that does
    // not let it close is cut off.
    if (tcp) {
        tcp->write(text + '\n');
        tcp->disconnectFromHost();
    } else if (webSocket) {
        webSocket->sendTextMessage(QString::fromUtf8(text));
        webSocket->close(QWebSocketProtocol::CloseCodePolicyViolated, reason);
    }
    // Bound to the session, so it does not fire if the client closes in time and the session is
    // deleted.
    QTimer::singleShot(5000, this, [this] {
        if (tcp)
            tcp->abort();
        if (webSocket)
            webSocket->abort();
        emit finished();
    });
}

} // namespace orvan
