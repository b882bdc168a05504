#include "DataLoggerManager.h"

#include "DataLoggerModel.h"

namespace orvan {

DataLoggerManager::DataLoggerManager(QObject* parent)
    : QObject(parent)
{
}

void DataLoggerManager::addModel(DataLoggerModel* model)
{
    if (!model)
        return;
    model->setParent(this);
    models.append(model);
    modelsByName.insert(model->getName(), model);
}

DataLoggerModel* DataLoggerManager::getModel(const QString& name) const
{
    return modelsByName.value(name);
}

} // namespace orvan
