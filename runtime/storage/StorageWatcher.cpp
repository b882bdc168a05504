/*
 * Keeps one StorageMedium per type in a map, filled on demand from the stored settings. A medium
 * request goes through medium(), which consults the map and falls back to openMedium() to create,
 * register and open the entry. Flushing, closing and status reports then walk that same map. Each
 * medium gets the settings at its creation, so setSettings() has to come before the first request.
 */
#include "storage/StorageWatcher.h"

#include "logging/RuntimeLogging.h"
#include "storage/StorageMedium.h"

#include <QSysInfo>

namespace orvan {

QString StorageSettings::defaultPanelId()
{
    const QString host = QSysInfo::machineHostName();
    return host.isEmpty() ? QStringLiteral("panel") : host;
}

StorageWatcher* StorageWatcher::instance()
{
    static StorageWatcher watcher;
    return &watcher;
}

StorageWatcher::~StorageWatcher()
{
    close();
}

void StorageWatcher::setSettings(const StorageSettings& newSettings)
{
    settings = newSettings;
    if (settings.panelId.isEmpty())
        settings.panelId = StorageSettings::defaultPanelId();
}

StorageMedium* StorageWatcher::medium(PersistentDataHandler::StorageType type, Use use)
{
    if (!settings.isEnabled())
        return nullptr;
    StorageMedium* open = media.value(type);
    if (!open)
        open = openMedium(type);
    // Asked on each History request, not just at creation, so a medium first opened for files only
    // still gets its database later.
    if (use == History)
        open->openDatabase();
    return open;
}

StorageMedium* StorageWatcher::openMedium(PersistentDataHandler::StorageType type)
{
    auto* created = new StorageMedium(type, settings, this);
    // Connected before open(), so a state change during opening is reported too.
    connect(created, &StorageMedium::stateChanged, this,
            [this](StorageMedium::State state, const QString& message) {
                if (state != StorageMedium::Ready)
                    emit mediumProblem(message);
            });
    media.insert(type, created);
    created->open();
    return created;
}

void StorageWatcher::initializeAllStorage()
{
    // Counted before the signal, so isInitialized() is already true in the slots that run from it.
    ++initializations;
    emit initializing();
    for (const QString& line : statusLines())
        qCInfo(storage).noquote() << line;
}

bool StorageWatcher::flushAll()
{
    bool ok = true;
    // flush() stands left of the && so that one failed medium does not keep the others from being
    // flushed.
    for (StorageMedium* open : qAsConst(media))
        ok = open->flush() && ok;
    return ok;
}

void StorageWatcher::close()
{
    emit closing();
    // The map is emptied before the media are deleted, so a lookup during the loop cannot return a
    // pointer to a deleted one.
    const auto open = media;
    media.clear();
    for (StorageMedium* medium : open) {
        medium->close();
        delete medium;
    }
}

QStringList StorageWatcher::statusLines() const
{
    QStringList lines;
    for (const StorageMedium* open : media) {
        QString line = open->name() + QStringLiteral(": ")
                + (open->hasDatabase() ? open->databaseDescription() : QStringLiteral("no database"));
        // A negative size leaves the free space out of the line; the division rounds down, so 5.9
        // MiB shows as 5.
        if (open->bytesAvailable() >= 0)
            line += QStringLiteral(", %1 MiB free").arg(open->bytesAvailable() / (1024 * 1024));
        if (open->state() != StorageMedium::Ready)
            line += QStringLiteral(", ") + open->stateText();
        lines.append(line);
    }
    return lines;
}

} // namespace orvan
