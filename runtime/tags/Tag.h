#pragma once

#include <orvan/OrvanExport.h>

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>
#include <QVariant>

#include <functional>
#include <mutex>

namespace orvan {

class Subscription;
class TagDevice;

// A process value of one data type. Scripts write tags from worker threads while the GUI
// thread reads them, so the value, the device and the subscriber list are guarded by one
// mutex; subscribers are notified outside it, so an update may read or write tags.
class ORVAN_EXPORT Tag : public QObject
{
    Q_OBJECT

public:
    // How far the value can be trusted. Good: read from the device (or confirmed by it) in
    // its last poll, or a tag of no communicating device. Stale: the last value the device
    // gave, no longer refreshed (nothing polls it, or the device was stopped). Bad: the
    // device failed to deliver it (offline, an error answer, a value it cannot decode, or
    // never read since it started); the value is the last one known, or the start value.
    enum class Quality { Good, Stale, Bad };
    Q_ENUM(Quality)

    // A value with its quality and the time it was taken, read together.
    struct Sample
    {
        QVariant value;
        Quality quality = Quality::Good;
        QDateTime time;
    };

    Tag(const QString& name, unsigned int type, QVariant& initValue, bool save,
        const QString& address, QObject* parent = nullptr);
    ~Tag() override;

    QString getName() const { return name; }
    unsigned int getType() const { return type; }
    QVariant getInitValue() const { return initValue; }
    bool getSave() const { return save; }
    bool isSave() const { return save; }
    QString getAddress() const { return address; }

    // A null device is allowed: the tag then belongs to no device. A device that cannot
    // serve the tag's address refuses it, and the tag stays without one.
    void setDevice(TagDevice* device);
    TagDevice* getDevice() const;

    // How a write ended: taken (confirmed by the device, or stored by a tag of none), or
    // refused with one of the reasons below; clamped when the value was brought into the
    // tag's range (its engineering range, or its data type's).
    struct WriteResult
    {
        bool written = false;
        QString reason;
        bool clamped = false;
    };
    using WriteDone = std::function<void(const WriteResult&)>;
    static const QString DeviceOffline;   // "device offline"
    static const QString ReadOnlyAddress; // "read-only address"
    static const QString OutOfRange;      // "out of range": no number the tag can hold
    static const QString Refused;         // "refused": not a value of the tag's type, or the device said no

    QVariant getValue() const;
    // Converts the value to the tag's type. A tag of a communicating device sends it to the
    // device and shows it once the device confirms it (setDeviceValue); any other tag stores
    // it. Notifies valueChanged and the subscriptions only when the stored value really
    // changes. Returns false, keeping the old value, when the value cannot be converted.
    bool setValue(const QVariant& value);
    // A write from outside the panel: like setValue, but a NaN or infinity is refused for a
    // number tag, and `done` learns the outcome once the device has confirmed or failed it
    // (at once for a tag of no communicating device). `done` runs on the device's thread or
    // on the caller's, and must not block.
    void write(const QVariant& value, const WriteDone& done);
    // A value read from or confirmed by the device: stored like setValue's, and valid.
    bool setDeviceValue(const QVariant& value);

    // The quality of the value and the time it was taken (UTC): read from the device,
    // confirmed by it, or set on the panel; the start value carries the time the tag was made.
    // A device read refreshes the time even when the value stays the same.
    Quality getQuality() const;
    QDateTime getTimestamp() const;
    Sample getSample() const;
    // Called by devices, from any thread. Emits qualityChanged when it differs, and
    // validChanged when it crosses into or out of Bad.
    void setQuality(Quality quality);
    // "good", "stale", "bad": the names clients of the panel's servers see.
    static QString qualityName(Quality quality);

    // Whether the value reflects the device: false while the quality is Bad.
    // Subscriptions learn of a change through Subscription::updateValidity.
    bool isValid() const;
    // Sets the quality to Good or Bad.
    void setValid(bool valid);

    // The subscription receives the current value at once and then every change, until it
    // is removed. Adding it twice serves it once. Once removeSubscription returns, no update
    // from this tag is running or will run for it (unless called from within its own update).
    void addSubscription(Subscription& subscription);
    void removeSubscription(Subscription& subscription);
    QList<Subscription*> getSubscriptions() const;
    bool hasSubscriptions() const;

signals:
    void valueChanged(const QVariant& value);
    void validChanged(bool valid);
    void qualityChanged(orvan::Tag::Quality quality);

protected:
    // The form a written value takes in this tag; invalid when it cannot be taken.
    virtual QVariant convertValue(const QVariant& value) const;
    // Sets the value from the initial value through convertValue; subclasses call it at the
    // end of their constructor, once their own settings are in place.
    void applyInitValue();

private:
    bool storeValue(const QVariant& converted, bool fromDevice);
    bool submit(const QVariant& converted, const WriteDone& done);
    void warnRefused(const QVariant& refused) const;
    void notifyQuality(Quality quality, bool validityChanged, const QList<Subscription*>& served);

    const QString name;
    const unsigned int type;
    const QVariant initValue;
    const bool save;
    const QString address;

    mutable std::mutex mutex;
    QVariant value;
    quint64 serial = 0; // counts changes, so late deliveries of older values are dropped
    Quality quality = Quality::Good;
    qint64 timestamp = 0; // milliseconds since the epoch
    TagDevice* device = nullptr;
    // Writers deliver from a copy taken under the lock, and that copy may be let go on their
    // thread after the list has changed here. So the list is replaced by a changed copy, never
    // changed in place: Qt's implicit sharing decides on an in-place change by an unordered
    // read of the share count, which ThreadSanitizer cannot follow; a release of the old block
    // by both sides is ordered.
    QList<Subscription*> subscriptions;
};

} // namespace orvan
