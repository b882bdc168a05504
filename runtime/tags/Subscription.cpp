/*
 * Hands a tag's values to one consumer in order and one at a time, whichever thread they come
 * from. The tag first announces a delivery under its own lock through attach() or beginDelivery(),
 * then carries it out after releasing that lock through deliver() or deliverValidity(), which both
 * go through runDelivery(). The inFlight count that links the two steps lets a removal wait until
 * the announced deliveries have ended. Locks are taken in the order tag mutex, then linkMutex, so
 * linkMutex must be released before calling into a tag.
 */
#include "tags/Subscription.h"

#include "tags/SubscriptionFactory.h"
#include "tags/Tag.h"

#include <QVarLengthArray>

namespace orvan {

ORVAN_REGISTER_SUBSCRIPTION("subscription", Subscription)

namespace {

// The subscriptions whose update() runs on this thread, so that a removal from inside an
// update does not wait for itself.
thread_local QVarLengthArray<const Subscription*, 4> deliveringHere;

struct DeliveryScope
{
    explicit DeliveryScope(const Subscription* subscription) { deliveringHere.append(subscription); }
    ~DeliveryScope() { deliveringHere.removeLast(); }
};

} // namespace

Subscription::Subscription(const QString& tagName, SubscriptionManager* manager, QObject* parent)
    : QObject(parent)
    , tagName(tagName)
    , manager(manager)
{
}

Subscription::~Subscription()
{
    detachFromTags();
}

QVariant Subscription::getValue() const
{
    std::lock_guard<std::mutex> locker(valueMutex);
    return value;
}

void Subscription::update(const QVariant& newValue)
{
    std::lock_guard<std::mutex> locker(valueMutex);
    value = newValue;
}

void Subscription::subscribe()
{
    if (active.exchange(true))
        return;
    emit subscribing();
}

void Subscription::unsubscribe()
{
    if (!active.exchange(false))
        return;
    emit unsubscribing();
}

void Subscription::detachFromTags()
{
    // The tags are copied first because removeSubscription() locks the tag's mutex and then
    // linkMutex again through detach(). Calling it with linkMutex held would deadlock.
    QList<Tag*> tags;
    {
        std::lock_guard<std::mutex> locker(linkMutex);
        for (auto it = links.cbegin(); it != links.cend(); ++it) {
            if (it->attached)
                tags.append(it.key());
        }
    }
    for (Tag* tag : qAsConst(tags))
        tag->removeSubscription(*this);
}

void Subscription::attachedTo(const Tag&)
{
}

void Subscription::attach(Tag* tag)
{
    std::lock_guard<std::mutex> locker(linkMutex);
    Link& link = links[tag];
    link.attached = true;
    ++link.inFlight; // the first delivery follows at once
}

void Subscription::beginDelivery(Tag* tag)
{
    std::lock_guard<std::mutex> locker(linkMutex);
    ++links[tag].inFlight;
}

void Subscription::detach(Tag* tag)
{
    std::lock_guard<std::mutex> locker(linkMutex);
    auto it = links.find(tag);
    if (it == links.end())
        return;
    it->attached = false;
    // While deliveries are still announced the entry stays, so that runDelivery() can count them
    // down; the last one then erases it.
    if (it->inFlight == 0)
        links.erase(it);
}

void Subscription::updateValidity(bool)
{
}

void Subscription::deliver(Tag* tag, const QVariant& newValue, quint64 serial)
{
    runDelivery(tag, &serial, [this, &newValue] { update(newValue); });
}

void Subscription::deliverValidity(Tag* tag, bool valid)
{
    // Validity changes are not ordered by value serials; the latest one delivered counts.
    runDelivery(tag, nullptr, [this, valid] { updateValidity(valid); });
}

template<typename Apply>
void Subscription::runDelivery(Tag* tag, const quint64* serial, Apply apply)
{
    {
        std::lock_guard<std::recursive_mutex> deliveryLocker(deliveryMutex);
        bool fresh = false;
        {
            std::lock_guard<std::mutex> locker(linkMutex);
            Link& link = links[tag];
            // Equal serials pass because a tag that has not changed yet delivers serial 0, which
            // is also what a new link holds. Once serial 5 was delivered, a late 4 is dropped.
            fresh = link.attached && (!serial || *serial >= link.serial);
            if (fresh && serial)
                link.serial = *serial;
        }
        // linkMutex is free again here, so an update may write tags or remove its own
        // subscription.
        if (fresh) {
            DeliveryScope scope(this);
            apply();
        }
    }

    std::lock_guard<std::mutex> locker(linkMutex);
    auto it = links.find(tag);
    if (it == links.end())
        return;
    // Dropped deliveries are counted down too, otherwise waitForDeliveries() would never see the
    // count reach 0.
    if (--it->inFlight == 0) {
        if (!it->attached)
            links.erase(it);
        linkIdle.notify_all();
    }
}

void Subscription::waitForDeliveries(Tag* tag)
{
    if (deliveringHere.contains(this))
        return;
    std::unique_lock<std::mutex> locker(linkMutex);
    for (;;) {
        auto it = links.constFind(tag);
        if (it == links.cend() || it->attached || it->inFlight == 0)
            return;
        linkIdle.wait(locker);
    }
}

} // namespace orvan
