/*
 * Stores a tag's value, quality and time, and passes changes on to signals and subscriptions.
 * Panel writes go through setValue() or write() to submit(), which offers them to the device and
 * stores them locally if it does not take them; values from the device arrive through
 * setDeviceValue(). Both ways end in storeValue(), which changes the state and announces
 * deliveries under the mutex, then notifies after releasing it. The mutex is not recursive, so
 * nothing that may call back into the tag runs while it is held.
 */
#include "tags/Tag.h"

#include "tags/Subscription.h"
#include "tags/TagDataType.h"
#include "tags/TagDevice.h"

#include <QDebug>

#include <cmath>

namespace orvan {

const QString Tag::DeviceOffline = QStringLiteral("device offline");
const QString Tag::ReadOnlyAddress = QStringLiteral("read-only address");
const QString Tag::OutOfRange = QStringLiteral("out of range");
const QString Tag::Refused = QStringLiteral("refused");

namespace {

// Whether the tag brought a number into its range: beyond the rounding to an integer type,
// or beyond a float's precision.
bool isClamped(const QVariant& given, const QVariant& taken)
{
    bool givenOk = false;
    bool takenOk = false;
    const double in = given.toDouble(&givenOk);
    const double out = taken.toDouble(&takenOk);
    if (!givenOk || !takenOk || given.userType() == QMetaType::Bool || taken.userType() == QMetaType::Bool)
        return false;
    // An integer 300 taken as 255 differs by 45 and counts as clamped, while 2.5 rounded to 3
    // differs by exactly 0.5 and does not. For 16777217 stored as the float 16777216 the relative
    // limit of about 16.8 applies, so lost precision is not reported either.
    return std::abs(out - in) > std::max(0.5, std::abs(in) * 1e-6);
}

} // namespace

// The applyInitValue() call here uses Tag's own convertValue(), because a subclass's override is
// not in effect until its constructor runs. That is why subclasses call it again.
Tag::Tag(const QString& name, unsigned int type, QVariant& initValue, bool save,
         const QString& address, QObject* parent)
    : QObject(parent)
    , name(name)
    , type(type)
    , initValue(initValue)
    , save(save)
    , address(address)
{
    // Queued connections between threads need the type registered to carry the argument of
    // qualityChanged.
    static const int qualityType = qRegisterMetaType<orvan::Tag::Quality>();
    Q_UNUSED(qualityType)
    applyInitValue();
}

Tag::~Tag()
{
    QList<Subscription*> served;
    {
        std::lock_guard<std::mutex> locker(mutex);
        served.swap(subscriptions);
        // Dropping the link keeps the subscription from calling removeSubscription() on a
        // destroyed tag later, when it detaches itself.
        for (Subscription* subscription : qAsConst(served))
            subscription->detach(this);
    }
}

void Tag::applyInitValue()
{
    QVariant initial = convertValue(initValue);
    // A start value that cannot be converted gives way to the type's default, such as 0 for Int32.
    if (!initial.isValid())
        initial = TagDataType::isValid(type) && type != TagDataType::Unknown
                ? QVariant(QVariant::Type(TagDataType::metaType(type)))
                : QVariant();
    std::lock_guard<std::mutex> locker(mutex);
    value = initial;
    timestamp = QDateTime::currentMSecsSinceEpoch();
}

void Tag::setDevice(TagDevice* newDevice)
{
    TagDevice* oldDevice = getDevice();
    if (oldDevice == newDevice)
        return;
    // Both device calls run without the mutex, so a device may read the tag from inside them.
    if (oldDevice)
        oldDevice->detachTag(this);
    if (newDevice && !newDevice->attachTag(this))
        newDevice = nullptr;
    std::lock_guard<std::mutex> locker(mutex);
    device = newDevice;
}

TagDevice* Tag::getDevice() const
{
    std::lock_guard<std::mutex> locker(mutex);
    return device;
}

QVariant Tag::getValue() const
{
    std::lock_guard<std::mutex> locker(mutex);
    return value;
}

QVariant Tag::convertValue(const QVariant& newValue) const
{
    return TagDataType::convert(newValue, type);
}

bool Tag::setValue(const QVariant& newValue)
{
    const QVariant converted = convertValue(newValue);
    if (!converted.isValid()) {
        warnRefused(newValue);
        return false;
    }
    return submit(converted, WriteDone());
}

void Tag::warnRefused(const QVariant& refused) const
{
    qWarning().noquote() << "Tag" << name << "cannot take the value" << refused.toString();
}

bool Tag::submit(const QVariant& converted, const WriteDone& done)
{
    TagDevice* target = getDevice();
    // When writeValue() returns true, the device has taken over the write and the call of `done`;
    // nothing is stored here. True from setValue() therefore does not mean that getValue() already
    // shows the new value.
    if (target && target->writeValue(this, converted, done))
        return true;
    const bool stored = storeValue(converted, false);
    if (done)
        done(WriteResult { stored, stored ? QString() : Refused, false });
    return stored;
}

// `done` must hold a callable, since it is called without a check; only submit() accepts an empty
// one.
void Tag::write(const QVariant& newValue, const WriteDone& done)
{
    const QVariant converted = convertValue(newValue);
    bool isNumber = false;
    const double number = newValue.toDouble(&isNumber);
    const bool numeric = TagDataType::isNumeric(type);
    // The finite check is needed besides the conversion: infinity converts to a valid float, and
    // for an integer type it saturates at the limit. Text that is no number, such as "abc", ends
    // as Refused instead of OutOfRange.
    if (!converted.isValid() || (numeric && isNumber && !std::isfinite(number))) {
        warnRefused(newValue);
        done(WriteResult { false, numeric && isNumber ? OutOfRange : Refused, false });
        return;
    }
    const bool clamped = numeric && isClamped(newValue, converted);
    // The lambda holds its own copy of `done`, because the device may report the outcome after
    // write() has returned.
    submit(converted, [done, clamped](const WriteResult& result) {
        WriteResult outcome = result;
        outcome.clamped = result.written && clamped;
        done(outcome);
    });
}

bool Tag::setDeviceValue(const QVariant& newValue)
{
    const QVariant converted = convertValue(newValue);
    if (!converted.isValid())
        return false;
    return storeValue(converted, true);
}

bool Tag::storeValue(const QVariant& converted, bool fromDevice)
{
    QList<Subscription*> served;
    quint64 changeSerial = 0;
    bool changed = false;
    Quality oldQuality = Quality::Good;
    bool becameGood = false;
    {
        std::lock_guard<std::mutex> locker(mutex);
        // The time is set before the early return below, so a read of an unchanged value still
        // refreshes it.
        timestamp = QDateTime::currentMSecsSinceEpoch();
        oldQuality = quality;
        becameGood = fromDevice && quality != Quality::Good;
        // The types are compared as well, because QVariant can call an int 1 and a double 1.0
        // equal; a tag of type Unknown keeps values as given and can meet both.
        changed = value.userType() != converted.userType() || value != converted;
        if (!changed && !becameGood)
            return true;
        if (changed) {
            value = converted;
            changeSerial = ++serial;
        }
        if (fromDevice)
            quality = Quality::Good;
        served = subscriptions;
        for (Subscription* subscription : qAsConst(served)) {
            // Announcing under the mutex leaves a concurrent removal two cases: it comes first and
            // the subscription is not in the copy, or it comes later and finds a count to wait
            // for.
            if (changed)
                subscription->beginDelivery(this);
            // Each announcement pays for one delivery. A Bad tag that gets a new value from the
            // device needs two, one for the value and one for the validity; going from Stale to
            // Good needs none for validity.
            if (becameGood && oldQuality == Quality::Bad)
                subscription->beginDelivery(this);
        }
    }

    // The value goes out before the quality, so on recovery a subscription has the new value
    // before it hears that the tag is valid.
    if (changed) {
        emit valueChanged(converted);
        for (Subscription* subscription : qAsConst(served))
            subscription->deliver(this, converted, changeSerial);
    }
    if (becameGood)
        notifyQuality(Quality::Good, oldQuality == Quality::Bad, served);
    return true;
}

// Subscriptions were told of the delivery under the lock when the validity changed.
void Tag::notifyQuality(Quality newQuality, bool validityChanged, const QList<Subscription*>& served)
{
    emit qualityChanged(newQuality);
    if (!validityChanged)
        return;
    const bool valid = newQuality != Quality::Bad;
    emit validChanged(valid);
    for (Subscription* subscription : served)
        subscription->deliverValidity(this, valid);
}

Tag::Quality Tag::getQuality() const
{
    std::lock_guard<std::mutex> locker(mutex);
    return quality;
}

QDateTime Tag::getTimestamp() const
{
    std::lock_guard<std::mutex> locker(mutex);
    return QDateTime::fromMSecsSinceEpoch(timestamp, Qt::UTC);
}

Tag::Sample Tag::getSample() const
{
    // One lock covers all three fields, whereas separate getter calls could mix the states before
    // and after a write.
    std::lock_guard<std::mutex> locker(mutex);
    return Sample { value, quality, QDateTime::fromMSecsSinceEpoch(timestamp, Qt::UTC) };
}

QString Tag::qualityName(Quality quality)
{
    switch (quality) {
    case Quality::Good:
        return QStringLiteral("good");
    case Quality::Stale:
        return QStringLiteral("stale");
    case Quality::Bad:
        break;
    }
    return QStringLiteral("bad");
}

void Tag::setQuality(Quality newQuality)
{
    QList<Subscription*> served;
    bool validityChanged = false;
    {
        std::lock_guard<std::mutex> locker(mutex);
        if (quality == newQuality)
            return;
        // Only a step into or out of Bad counts: Good to Stale emits qualityChanged but leaves
        // subscriptions alone.
        validityChanged = (quality == Quality::Bad) != (newQuality == Quality::Bad);
        quality = newQuality;
        if (validityChanged) {
            served = subscriptions;
            for (Subscription* subscription : qAsConst(served))
                subscription->beginDelivery(this);
        }
    }
    notifyQuality(newQuality, validityChanged, served);
}

bool Tag::isValid() const
{
    std::lock_guard<std::mutex> locker(mutex);
    return quality != Quality::Bad;
}

void Tag::setValid(bool newValid)
{
    setQuality(newValid ? Quality::Good : Quality::Bad);
}

void Tag::addSubscription(Subscription& subscription)
{
    QVariant current;
    quint64 currentSerial = 0;
    bool currentValid = true;
    {
        std::lock_guard<std::mutex> locker(mutex);
        if (!subscriptions.contains(&subscription)) {
            QList<Subscription*> changed = subscriptions;
            changed.append(&subscription);
            subscriptions = changed;
        }
        // Attaching and reading the value with its serial under one lock leaves no gap: a later
        // change has a higher serial and is delivered to this subscription too. A repeated add
        // also comes through here and delivers the current value again.
        subscription.attach(this);
        current = value;
        currentSerial = serial;
        currentValid = quality != Quality::Bad;
        if (!currentValid)
            subscription.beginDelivery(this);
    }
    subscription.attachedTo(*this);
    subscription.deliver(this, current, currentSerial);
    if (!currentValid)
        subscription.deliverValidity(this, false);
}

void Tag::removeSubscription(Subscription& subscription)
{
    {
        std::lock_guard<std::mutex> locker(mutex);
        QList<Subscription*> changed = subscriptions;
        if (!changed.removeOne(&subscription))
            return;
        subscriptions = changed;
        subscription.detach(this);
    }
    // The wait comes after the mutex is released, because a running update may need that mutex to
    // finish. For the same reason the caller must hold no lock that an update takes.
    subscription.waitForDeliveries(this);
}

QList<Subscription*> Tag::getSubscriptions() const
{
    std::lock_guard<std::mutex> locker(mutex);
    return subscriptions;
}

bool Tag::hasSubscriptions() const
{
    std::lock_guard<std::mutex> locker(mutex);
    return !subscriptions.isEmpty();
}

} // namespace orvan
