#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QVariant>

#include <mutex>

namespace orvan {

class ClientDevice;
class Subscription;

// A process value of one data type. Scripts write tags from worker threads while the GUI
// thread reads them, so the value, the device and the subscriber list are guarded by one
// mutex; subscribers are notified outside it, so an update may read or write tags.
class Tag : public QObject
{
    Q_OBJECT

public:
    Tag(const QString& name, unsigned int type, QVariant& initValue, bool save,
        const QString& address, QObject* parent = nullptr);
    ~Tag() override;

    QString getName() const { return name; }
    unsigned int getType() const { return type; }
    QVariant getInitValue() const { return initValue; }
    bool getSave() const { return save; }
    bool isSave() const { return save; }
    QString getAddress() const { return address; }

    // A null device is allowed: the tag then belongs to no device.
    void setDevice(ClientDevice* device);
    ClientDevice* getDevice() const;

    QVariant getValue() const;
    // Converts the value to the tag's type and stores it; notifies valueChanged and the
    // subscriptions only when the stored value really changes. Returns false, keeping the
    // old value, when the value cannot be converted.
    bool setValue(const QVariant& value);

    // The subscription receives the current value at once and then every change, until it
    // is removed. Adding it twice serves it once. Once removeSubscription returns, no update
    // from this tag is running or will run for it (unless called from within its own update).
    void addSubscription(Subscription& subscription);
    void removeSubscription(Subscription& subscription);
    QList<Subscription*> getSubscriptions() const;

signals:
    void valueChanged(const QVariant& value);

protected:
    // The form a written value takes in this tag; invalid when it cannot be taken.
    virtual QVariant convertValue(const QVariant& value) const;
    // Sets the value from the initial value through convertValue; subclasses call it at the
    // end of their constructor, once their own settings are in place.
    void applyInitValue();

private:
    const QString name;
    const unsigned int type;
    const QVariant initValue;
    const bool save;
    const QString address;

    mutable std::mutex mutex;
    QVariant value;
    quint64 serial = 0; // counts changes, so late deliveries of older values are dropped
    ClientDevice* device = nullptr;
    QList<Subscription*> subscriptions;
};

} // namespace orvan
