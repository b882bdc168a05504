/*
 * Keeps objects in a vector in registration order and maps each name to vector indexes. Entries
 * are not removed, so the indexes stay valid; a destroyed object leaves a null pointer that
 * lookups skip.
 */
#include "gui/GUIManager.h"

#include "gui/GUIObject.h"

#include <algorithm>

namespace orvan {

GUIManager::GUIManager(QObject* parent)
    : QObject(parent)
{
}

void GUIManager::addGUIObject(const QString& name, GUIObject* object)
{
    if (!object)
        return;
    // The size before appending is the new entry's index: 0 for the first.
    indexByName.insert(name, objects.size());
    objects.append(Entry{name, object});
}

GUIObject* GUIManager::getGUIObject(const QString& name) const
{
    const QList<GUIObject*> found = getGUIObjects(name);
    return found.isEmpty() ? nullptr : found.first();
}

QList<GUIObject*> GUIManager::getGUIObjects(const QString& name) const
{
    QList<int> indexes = indexByName.values(name);
    // QMultiHash lists the latest insertion first; sorting turns 7, 2 into 2, 7.
    std::sort(indexes.begin(), indexes.end());
    QList<GUIObject*> found;
    for (int index : qAsConst(indexes)) {
        if (GUIObject* object = objects.at(index).object)
            found.append(object);
    }
    return found;
}

QList<GUIObject*> GUIManager::getGUIObjects() const
{
    QList<GUIObject*> all;
    all.reserve(objects.size());
    for (const Entry& entry : objects) {
        if (entry.object)
            all.append(entry.object);
    }
    return all;
}

} // namespace orvan
