#pragma once

#include "devices/IODeviceConfiguration.h"

#include <QObject>
#include <QPair>
#include <QString>
#include <QVector>

#include <atomic>
#include <mutex>

namespace orvan {

class Tag;

// A communication device: its type, its configuration (copied from the one it was created
// with) and the tags bound to addresses of it.
class IODevice : public QObject
{
    Q_OBJECT

public:
    using Binding = QPair<QString, Tag*>;

    IODevice(const QString& deviceType, const IODeviceConfiguration& configuration,
             QObject* parent = nullptr);
    ~IODevice() override;

    // The "Name" parameter, case kept.
    QString getName() const { return name; }
    QString getType() const { return deviceType; }
    const IODeviceConfiguration& getConfiguration() const { return configuration; }
    QString parameter(const QString& key) const { return configuration.parameter(key); }

    // Serves the tag at the address text. A null tag is not bound; returns whether it was.
    virtual bool bindTag(const QString& address, Tag* tag);
    // The bindings in the order they were made.
    QVector<Binding> bindings() const;
    // The first tag bound at the address, or null.
    Tag* boundTag(const QString& address) const;

    // The device's health: 0 when it works, otherwise one of the codes listed in
    // docs/device-error-codes.md. Devices that do not communicate stay at 0.
    int errorCode() const { return currentErrorCode.load(); }

signals:
    void errorCodeChanged(int code);

protected:
    // Stores the code and emits errorCodeChanged when it differs from the current one.
    void setErrorCode(int code);

private:
    const QString deviceType;
    const IODeviceConfiguration configuration;
    const QString name;

    mutable std::mutex mutex;
    QVector<Binding> boundTags;
    std::atomic<int> currentErrorCode { 0 };
};

} // namespace orvan
