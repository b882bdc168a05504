#pragma once

#include <QHash>
#include <QObject>
#include <QString>
#include <QVariant>

#include <atomic>
#include <condition_variable>
#include <mutex>

namespace orvan {

class SubscriptionManager;
class Tag;

// Keeps one tag served for one consumer. A tag calls update() with its value when the
// subscription is added and on every change, from whichever thread changed it. Updates of one
// subscription never overlap, and a value older than one already delivered is dropped, so the
// last value seen is the tag's latest.
class Subscription : public QObject
{
    Q_OBJECT

public:
    Subscription(const QString& tagName, SubscriptionManager* manager, QObject* parent = nullptr);
    ~Subscription() override;

    QString getTagName() const { return tagName; }
    SubscriptionManager* getManager() const { return manager; }
    bool isActive() const { return active.load(); }

    // The last value delivered; invalid before the first.
    QVariant getValue() const;

    // Called by the tag, possibly from a worker thread. Overrides must not block on another
    // thread; they call this one to keep getValue() current.
    virtual void update(const QVariant& value);
    // Called by the tag when its value stops or starts reflecting its device (and at once,
    // when added to a tag whose value is not valid). The default ignores it.
    virtual void updateValidity(bool valid);

public slots:
    void subscribe();
    void unsubscribe();

signals:
    void subscribing();
    void unsubscribing();

protected:
    // Called by the tag when the subscription is added to it, before the first value, on the
    // adding thread and outside the tag's lock. The default does nothing.
    virtual void attachedTo(const Tag& tag);

    // Removes the subscription from every tag serving it and waits for running updates.
    // A subclass whose update() uses its own members calls this in its destructor.
    void detachFromTags();

private:
    friend class Tag;

    // Called by Tag under its lock.
    void attach(Tag* tag);
    void beginDelivery(Tag* tag);
    void detach(Tag* tag);
    // Called by Tag outside its lock.
    void deliver(Tag* tag, const QVariant& value, quint64 serial);
    void deliverValidity(Tag* tag, bool valid);
    template<typename Apply>
    void runDelivery(Tag* tag, const quint64* serial, Apply apply); // serial null: unordered
    void waitForDeliveries(Tag* tag);

    struct Link
    {
        quint64 serial = 0; // of the newest value delivered from the tag
        int inFlight = 0;   // deliveries announced but not finished
        bool attached = false;
    };

    const QString tagName;
    SubscriptionManager* const manager;
    std::atomic<bool> active { false };

    mutable std::mutex valueMutex;
    QVariant value;

    std::recursive_mutex deliveryMutex; // held during update(); recursive for re-entrant writes
    std::mutex linkMutex;
    std::condition_variable linkIdle;
    QHash<Tag*, Link> links;
};

} // namespace orvan
