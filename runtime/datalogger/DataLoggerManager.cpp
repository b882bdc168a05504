/*
 * Holds the models in the order they were added and attaches them to storage when StorageWatcher
 * signals that it is initializing. A model added after that signal is not attached by it.
 */
#include "DataLoggerManager.h"

#include "DataLoggerModel.h"
#include "storage/StorageWatcher.h"

namespace orvan {

DataLoggerManager::DataLoggerManager(QObject* parent)
    : QObject(parent)
{
    connect(StorageWatcher::instance(), &StorageWatcher::initializing, this, &DataLoggerManager::attachStorage);
}

void DataLoggerManager::attachStorage()
{
    for (DataLoggerModel* model : qAsConst(models))
        model->attachStorage();
}

void DataLoggerManager::addModel(DataLoggerModel* model)
{
    if (!model)
        return;
    model->setParent(this);
    models.append(model);
    // An earlier model of the same name stays in the list and is still attached.
    modelsByName.insert(model->getName(), model);
}

DataLoggerModel* DataLoggerManager::getModel(const QString& name) const
{
    return modelsByName.value(name);
}

} // namespace orvan
