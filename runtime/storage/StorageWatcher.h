#pragma once

#include "storage/PersistentDataHandler.h"
#include "storage/StorageSettings.h"

#include <QHash>
#include <QObject>
#include <QString>

namespace orvan {

class StorageMedium;

// The project's storage: one StorageMedium per medium, opened on first use, and the hand-over
// at the end of the load. Components that keep history connect to initializing(), which
// initializeAllStorage() emits once the project's objects exist: they read their history back
// and from then on write through their medium.
class StorageWatcher : public QObject
{
    Q_OBJECT

public:
    static StorageWatcher* instance();

    // Where things go; takes effect for media opened afterwards (close() first to switch).
    void setSettings(const StorageSettings& settings);
    StorageSettings getSettings() const { return settings; }
    bool isEnabled() const { return settings.isEnabled(); }

    enum Use { History, FilesOnly };
    // The medium of that type, opened on the first call, with its database unless only files
    // are written there; null when storage is off.
    StorageMedium* medium(PersistentDataHandler::StorageType type, Use use = History);
    QList<StorageMedium*> openMedia() const { return media.values(); }

    void initializeAllStorage();
    bool isInitialized() const { return initializations > 0; }
    // How often initializeAllStorage() was called; a load calls it once.
    int initializationCount() const { return initializations; }

    // Waits until every open medium wrote what was queued; true when all did.
    bool flushAll();
    // Writes what is queued and closes every medium; a later use opens them again.
    void close();

    // One line per open medium: its folder, free space and state, for the log and reports.
    QStringList statusLines() const;

signals:
    void initializing();
    // Emitted before the media close: what waits to be written goes to them now.
    void closing();
    void mediumProblem(const QString& message);

private:
    StorageWatcher() = default;
    ~StorageWatcher() override;

    StorageMedium* openMedium(PersistentDataHandler::StorageType type);

    StorageSettings settings;
    QHash<PersistentDataHandler::StorageType, StorageMedium*> media;
    int initializations = 0;
};

} // namespace orvan
