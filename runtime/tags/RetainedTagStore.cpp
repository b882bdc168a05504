/*
 * Restores retained tag values from the database and writes later changes back in batches. attach
 * loads and follows the tags, and valueChanged then gathers the newest value per name in pending,
 * under the mutex. The timer, the closing signal or the destructor leads to writePending, which
 * passes the batch to the medium. The tags are held as plain pointers, so they must stay alive
 * while the store can still use them.
 */
#include "tags/RetainedTagStore.h"

#include "logging/RuntimeLogging.h"
#include "storage/StorageMedium.h"
#include "storage/StorageWatcher.h"
#include "tags/Tag.h"

#include <QDateTime>

namespace orvan {

RetainedTagStore::RetainedTagStore(QObject* parent)
    : QObject(parent)
{
    coalesce.setSingleShot(true);
    coalesce.setInterval(CoalesceIntervalMs);
    connect(&coalesce, &QTimer::timeout, this, &RetainedTagStore::writePending);
    connect(StorageWatcher::instance(), &StorageWatcher::closing, this, &RetainedTagStore::writePending);
}

RetainedTagStore::~RetainedTagStore()
{
    // Disconnecting comes before the last write, so that changes stop arriving before pending is
    // emptied.
    for (const QMetaObject::Connection& connection : qAsConst(connections))
        disconnect(connection);
    writePending();
}

int RetainedTagStore::attach(const QList<Tag*>& tags)
{
    auto* target = StorageWatcher::instance()->medium(PersistentDataHandler::InternalMemory);
    medium = target;
    if (!target)
        return 0;
    QList<Tag*> fresh;
    for (Tag* tag : tags) {
        // Tags already followed are skipped, so a later attach with an overlapping list does not
        // connect them twice.
        if (tag->isSave() && !followed.contains(tag))
            fresh.append(tag);
    }
    if (fresh.isEmpty())
        return 0;
    // attach can run more than once, and the unique connection keeps restoreLate from running once
    // per call.
    connect(target, &StorageMedium::historyOpened, this, &RetainedTagStore::restoreLate, Qt::UniqueConnection);
    const QHash<QString, QVariant> saved = savedValues(target);
    int restored = 0;
    for (Tag* tag : qAsConst(fresh)) {
        followed.insert(tag);
        // Restoring before valueChanged is connected keeps the loaded value from being queued as a
        // new change.
        if (restore(tag, saved))
            ++restored;
        // Values change on any thread; the store collects them under its lock.
        const QString name = tag->getName();
        connections.append(connect(tag, &Tag::valueChanged, this,
                                   [this, name](const QVariant& value) { valueChanged(name, value); },
                                   Qt::DirectConnection));
    }
    return restored;
}

QHash<QString, QVariant> RetainedTagStore::savedValues(StorageMedium* target)
{
    QHash<QString, QVariant> saved;
    for (const QVariantList& record : target->select(StorageSchema::SelectRetainedTags, {}))
        saved.insert(record.at(0).toString(), record.at(1));
    return saved;
}

bool RetainedTagStore::restore(Tag* tag, const QHash<QString, QVariant>& saved)
{
    const auto it = saved.constFind(tag->getName());
    // Counts as restored only if the name is stored, its value is not null and the tag accepts it.
    return it != saved.constEnd() && !it->isNull() && tag->setValue(*it);
}

// The database opened after the start: the stored values win over what the tags took since
// (start values, and what was computed from them), and the writes of those changes, still
// queued, never reach it.
void RetainedTagStore::restoreLate()
{
    auto* target = qobject_cast<StorageMedium*>(medium.data());
    if (!target)
        return;
    if (target->historyReplaced()) {
        // Another file in the database's place holds older values, or none: the live ones
        // go there.
        for (Tag* tag : qAsConst(followed))
            valueChanged(tag->getName(), tag->getValue());
        return;
    }
    const QHash<QString, QVariant> saved = savedValues(target);
    {
        // Waiting changes for stored names are dropped before the restore, otherwise the next
        // batch would overwrite the stored values. Names without a stored value keep theirs.
        std::lock_guard<std::mutex> lock(mutex);
        for (auto it = saved.cbegin(); it != saved.cend(); ++it)
            pending.remove(it.key());
    }
    target->adjustQueued(StorageSchema::UpsertRetainedTag,
                         [&saved](QVariantList& values) { return !saved.contains(values.value(0).toString()); });
    int restored = 0;
    for (Tag* tag : qAsConst(followed)) {
        if (restore(tag, saved))
            ++restored;
    }
    qCWarning(storage).noquote() << QStringLiteral("%1: %2 retained values restored").arg(target->name()).arg(restored);
}

void RetainedTagStore::valueChanged(const QString& tagName, const QVariant& value)
{
    bool first = false;
    {
        std::lock_guard<std::mutex> lock(mutex);
        // Only a change that finds pending empty has to start the timer; later ones join the same
        // batch.
        first = pending.isEmpty();
        pending.insert(tagName, value);
    }
    // The queued call moves to the store's thread, since a QTimer must be started from its own
    // thread. An active timer is not restarted, so steady changes cannot postpone the write.
    if (first)
        QMetaObject::invokeMethod(this, [this] { if (!coalesce.isActive()) coalesce.start(); }, Qt::QueuedConnection);
}

void RetainedTagStore::writePending()
{
    QHash<QString, QVariant> values;
    {
        std::lock_guard<std::mutex> lock(mutex);
        // Swapping keeps the lock short and empties pending, so the next change starts a new
        // interval. Values 1, 2 and 3 set on one tag within an interval leave a single write of 3.
        values.swap(pending);
    }
    auto* target = qobject_cast<StorageMedium*>(medium.data());
    if (!target)
        return;
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        target->write(StorageSchema::UpsertRetainedTag, { it.key(), it.value().toString(), now });
}

} // namespace orvan
