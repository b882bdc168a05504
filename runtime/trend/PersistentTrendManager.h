#pragma once

#include <QList>
#include <QObject>
#include <QPointer>

namespace orvan {

class StorageMedium;
class TrendContainer;

// Keeps the trend containers whose data is stored persistently and starts their logging
// once control returns to the event loop (the trend logging file does not start them).
// When storage is initialized, each container gets the samples of its display range back
// from its medium, and every sample it takes from then on is written there.
class PersistentTrendManager : public QObject
{
    Q_OBJECT
public:
    explicit PersistentTrendManager(QObject* parent = nullptr);

    void appendPersistentTrendObject(TrendContainer& container);
    QList<TrendContainer*> getPersistentTrendObjects() const;

    // Samples written between two prunings of a container's stored samples.
    static constexpr int PruneInterval = 1000;

public slots:
    // StorageWatcher::initializing: reads every container's past back and starts storing.
    void attachStorage();

private:
    // name: the container's key in the database.
    void attach(TrendContainer& container, const QString& name);
    void readPast(TrendContainer& container, StorageMedium& medium, const QString& name);

    QList<QPointer<TrendContainer>> containers;
};

} // namespace orvan
