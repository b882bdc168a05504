#pragma once

#include <orvan/OrvanExport.h>

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>

namespace orvan {

class DataLoggerModel;

// Owns the data logger models of the project and finds them by their lower-cased name.
class ORVAN_EXPORT DataLoggerManager : public QObject
{
    Q_OBJECT
public:
    explicit DataLoggerManager(QObject* parent = nullptr);

    // Takes the model over; a later model with the same name replaces the earlier in lookups.
    void addModel(DataLoggerModel* model);
    // Null when no model has that name.
    DataLoggerModel* getModel(const QString& name) const;
    QList<DataLoggerModel*> getModels() const { return models; }

public slots:
    // Every model reads its stored rows back and starts writing (StorageWatcher::initializing).
    void attachStorage();

private:
    QList<DataLoggerModel*> models;
    QHash<QString, DataLoggerModel*> modelsByName;
};

} // namespace orvan
