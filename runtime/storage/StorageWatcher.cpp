#include "storage/StorageWatcher.h"

namespace orvan {

StorageWatcher* StorageWatcher::instance()
{
    static StorageWatcher watcher;
    return &watcher;
}

void StorageWatcher::initializeAllStorage()
{
    ++initializations;
    emit initializing();
}

} // namespace orvan
