/*
 * Takes ownership of the tags given to init(), finds them by name and links them to retained
 * storage. attachStorage() runs both after init() and when the storage watcher signals
 * initializing, so either may come first; the store skips tags it already follows.
 */
#include "tags/TagManager.h"

#include "storage/StorageWatcher.h"
#include "tags/RetainedTagStore.h"
#include "tags/Tag.h"

#include <QDebug>

namespace orvan {

TagManager::TagManager(QObject* parent)
    : QObject(parent)
{
    connect(StorageWatcher::instance(), &StorageWatcher::initializing, this, &TagManager::attachStorage);
}

int TagManager::attachStorage()
{
    if (!StorageWatcher::instance()->isEnabled())
        return 0;
    if (!retainedTags)
        retainedTags = new RetainedTagStore(this);
    return retainedTags->attach(tags);
}

TagManager::~TagManager() = default;

void TagManager::init(const QList<Tag*>& newTags)
{
    tags.reserve(tags.size() + newTags.size());
    byName.reserve(byName.size() + newTags.size());
    for (Tag* tag : newTags) {
        if (!tag || tag->parent() == this)
            continue;
        tag->setParent(this);
        tags.append(tag);
        // The second tag of a name stays owned and listed, but getTag() keeps finding the first.
        if (byName.contains(tag->getName())) {
            qWarning().noquote() << "Tag name used twice:" << tag->getName();
            continue;
        }
        byName.insert(tag->getName(), tag);
    }
    // Alarms and scripts must see the kept values from their first delivery on.
    attachStorage();
}

Tag* TagManager::getTag(const QString& name) const
{
    if (Tag* tag = byName.value(name))
        return tag;
    // The fallback works one way: "Pump1" finds a tag named "pump1", but "pump1" does not find
    // "Pump1".
    const QString lower = name.toLower();
    return lower != name ? byName.value(lower) : nullptr;
}

} // namespace orvan
