#pragma once

#include "storage/PersistentDataHandler.h"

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
    // The server's password when it is not read from PGPASSFILE or a service file; never
    // part of the URL, which others can read in the process list.
    QString databasePassword;
    // Every row and retained value belongs to this panel: the panels of a plant can share
    // one database. The host name unless set.
    QString panelId;
    // Rows waiting for a medium that is away beyond this are dropped, oldest first.
    int maximumQueuedRows = 200000;
    // Below this much free space a medium counts as full and writing stops until space returns.
    qint64 minimumFreeBytes = 4 * 1024 * 1024;
    // The CSV files of a medium: older ones than this many days (0: any age), and beyond this
    // total size (0: any size), are deleted, the oldest first; the file being written stays.
    int csvKeepDays = 0;
    qint64 csvKeepBytes = 1024LL * 1024 * 1024;
    // Writes wait at most this long to be committed together.
    int flushIntervalMs = 250;

    // The host name, which tells the panels of a plant apart.
    static QString defaultPanelId();

    bool isEnabled() const { return !projectUuid.isEmpty(); }
};

} // namespace orvan
