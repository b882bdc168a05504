/*
 * Keeps a device's tag bindings and its error code. The bindings are guarded by a mutex and handed
 * out as a copy, while the error code is atomic, so neither needs a lock held by the caller.
 */
#include "devices/IODevice.h"

namespace orvan {

IODevice::IODevice(const QString& deviceType, const IODeviceConfiguration& configuration,
                   QObject* parent)
    : QObject(parent)
    , deviceType(deviceType)
    , configuration(configuration)
    , name(configuration.parameter(QStringLiteral("Name")))
{
    setObjectName(name);
}

IODevice::~IODevice() = default;

bool IODevice::bindTag(const QString& address, Tag* tag)
{
    if (!tag)
        return false;
    std::lock_guard<std::mutex> locker(mutex);
    boundTags.append(qMakePair(address, tag));
    return true;
}

QVector<IODevice::Binding> IODevice::bindings() const
{
    std::lock_guard<std::mutex> locker(mutex);
    return boundTags;
}

Tag* IODevice::boundTag(const QString& address) const
{
    std::lock_guard<std::mutex> locker(mutex);
    for (const Binding& binding : boundTags) {
        if (binding.first == address)
            return binding.second;
    }
    return nullptr;
}

void IODevice::setErrorCode(int code)
{
    // exchange returns the previous code, so setting 3 twice emits once, and the signal goes out
    // after the new code is stored.
    if (currentErrorCode.exchange(code) != code)
        emit errorCodeChanged(code);
}

} // namespace orvan
