#pragma once

#include <QObject>

namespace orvan {

// Where persistent data (data logs, trend data) is kept. The numbers are those of the
// project files and must not change.
class PersistentDataHandler
{
    Q_GADGET
public:
    enum StorageType {
        InternalMemory = 0,
        USB = 1,
        SD = 2
    };
    Q_ENUM(StorageType)
};

} // namespace orvan
