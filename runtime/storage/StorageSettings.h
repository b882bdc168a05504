#pragma once

#include "datalogger/PersistentDataHandler.h"

#include <QHash>
#include <QString>

namespace orvan {

// Where the panel keeps what it records. Without a project UUID nothing is stored (the
// panel then keeps its history in memory only).
struct StorageSettings
{
    QString projectUuid;
    // The folder of each medium (a USB stick's or an SD card's mount point); a medium
    // without one is not used. The storage never creates these folders.
    QHash<PersistentDataHandler::StorageType, QString> directories;
    // A "postgresql://" URL puts every database on that server; empty keeps one SQLite file
    // per medium.
    QString databaseUrl;
    // Below this much free space a medium counts as full and writing stops until space returns.
    qint64 minimumFreeBytes = 4 * 1024 * 1024;
    // Writes wait at most this long to be committed together.
    int flushIntervalMs = 250;

    bool isEnabled() const { return !projectUuid.isEmpty(); }
};

} // namespace orvan
