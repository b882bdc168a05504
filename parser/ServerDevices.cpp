/*
 * Looks up the devices and tags that a server file names; a name that is not found costs a
 * warning, not the load.
 */
#include "ServerDevices.h"

#include "devices/ClientDevice.h"
#include "devices/IODeviceManager.h"
#include "tags/TagManager.h"

#include <QtGlobal>

namespace orvan {
namespace ServerDevices {

QList<IODevice*> find(IODeviceManager* deviceManager, const QString& prefix, int count,
                      int listed)
{
    // The count is taken from the file: only channels the file lists can have made a device.
    if (count > listed) {
        qWarning("%d server channels counted but %d listed: the other %d are not looked up",
                 count, listed, count - listed);
        // Cut only after the warning, which needs the old value: 10 counted and 4 listed reports
        // 6.
        count = listed;
    }
    QList<IODevice*> devices;
    // A missing device leaves no gap, so a position in the result need not be the channel number.
    // A zero or negative count gives an empty list.
    for (int i = 0; i < count; ++i) {
        const QString name = (prefix + QString::number(i)).toLower();
        if (IODevice* device = deviceManager->getDevice(name, QString()))
            devices.append(device);
        else
            qWarning("No server device %s: nothing is bound to it", qPrintable(name));
    }
    return devices;
}

Tag* findTag(TagManager* tagManager, const QString& tagName)
{
    const QString name = tagName.toLower();
    Tag* tag = tagManager->getTag(name);
    if (!tag)
        qWarning("Unknown tag %s is not served", qPrintable(name));
    return tag;
}

} // namespace ServerDevices
} // namespace orvan
