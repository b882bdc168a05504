#pragma once

#include "tags/Tag.h"

#include <QVariant>

namespace orvan {

// What a tag needs of the device it is bound to: to be taken or let go, and to send a value
// written on the panel. The devices of the registry (devices/ClientDevice.h) implement it.
class TagDevice
{
public:
    // Called by Tag::setDevice. A device that cannot serve the tag's address refuses it
    // with a warning naming the tag and the device; the tag then stays unbound.
    virtual bool attachTag(Tag* tag) = 0;
    virtual void detachTag(Tag* tag) = 0;
    // A value written on the panel, from any thread. A device that communicates sends it
    // and confirms it later through Tag::setDeviceValue, then tells `done` (when given) how
    // the write ended; false when it does not communicate, so the tag keeps the value itself.
    virtual bool writeValue(Tag* tag, const QVariant& value, const Tag::WriteDone& done) = 0;

protected:
    ~TagDevice() = default;
};

} // namespace orvan
