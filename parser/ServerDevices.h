#pragma once

#include <QList>
#include <QString>

namespace orvan {

class IODevice;
class IODeviceManager;
class Tag;
class TagManager;

// What the server file parsers (Modbus server, general-purpose server) share: finding the
// devices of channels 0 to count - 1, and finding the tag a published entry names.
namespace ServerDevices {

// The devices named prefix + 0 ... prefix + (count - 1), looked up lower-cased with an empty
// station. A name no device answers to is left out with a warning, so nothing is bound to it.
// A count above the listed channels is cut to them, with one warning for the surplus.
QList<IODevice*> find(IODeviceManager* deviceManager, const QString& prefix, int count,
                      int listed);

// The tag of the lower-cased name, or null with a warning naming it.
Tag* findTag(TagManager* tagManager, const QString& tagName);

} // namespace ServerDevices
} // namespace orvan
