#include "tags/Tag.h"

#include "subscriptions/Subscription.h"
#include "tags/TagDataType.h"

#include <QDebug>

namespace orvan {

Tag::Tag(const QString& name, unsigned int type, QVariant& initValue, bool save,
         const QString& address, QObject* parent)
    : QObject(parent)
    , name(name)
    , type(type)
    , initValue(initValue)
    , save(save)
    , address(address)
{
    applyInitValue();
}

Tag::~Tag()
{
    QList<Subscription*> served;
    {
        std::lock_guard<std::mutex> locker(mutex);
        served.swap(subscriptions);
        for (Subscription* subscription : qAsConst(served))
            subscription->detach(this);
    }
}

void Tag::applyInitValue()
{
    QVariant initial = convertValue(initValue);
    if (!initial.isValid())
        initial = TagDataType::isValid(type) && type != TagDataType::Unknown
                ? QVariant(QVariant::Type(TagDataType::metaType(type)))
                : QVariant();
    std::lock_guard<std::mutex> locker(mutex);
    value = initial;
}

void Tag::setDevice(ClientDevice* newDevice)
{
    std::lock_guard<std::mutex> locker(mutex);
    device = newDevice;
}

ClientDevice* Tag::getDevice() const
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
        qWarning().noquote() << "Tag" << name << "cannot take the value" << newValue.toString();
        return false;
    }

    QList<Subscription*> served;
    quint64 changeSerial = 0;
    {
        std::lock_guard<std::mutex> locker(mutex);
        if (value.userType() == converted.userType() && value == converted)
            return true;
        value = converted;
        changeSerial = ++serial;
        served = subscriptions;
        for (Subscription* subscription : qAsConst(served))
            subscription->beginDelivery(this);
    }

    emit valueChanged(converted);
    for (Subscription* subscription : qAsConst(served))
        subscription->deliver(this, converted, changeSerial);
    return true;
}

void Tag::addSubscription(Subscription& subscription)
{
    QVariant current;
    quint64 currentSerial = 0;
    {
        std::lock_guard<std::mutex> locker(mutex);
        if (!subscriptions.contains(&subscription))
            subscriptions.append(&subscription);
        subscription.attach(this);
        current = value;
        currentSerial = serial;
    }
    subscription.deliver(this, current, currentSerial);
}

void Tag::removeSubscription(Subscription& subscription)
{
    {
        std::lock_guard<std::mutex> locker(mutex);
        if (!subscriptions.removeOne(&subscription))
            return;
        subscription.detach(this);
    }
    subscription.waitForDeliveries(this);
}

QList<Subscription*> Tag::getSubscriptions() const
{
    std::lock_guard<std::mutex> locker(mutex);
    return subscriptions;
}

} // namespace orvan
