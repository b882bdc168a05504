#pragma once

#include <QObject>

namespace orvan {

// Brings the project's storages up once the load has finished: storages connect to
// initializing(), which initializeAllStorage() emits.
class StorageWatcher : public QObject
{
    Q_OBJECT

public:
    static StorageWatcher* instance();

    void initializeAllStorage();
    bool isInitialized() const { return initializations > 0; }
    // How often initializeAllStorage() was called; a load calls it once.
    int initializationCount() const { return initializations; }

signals:
    void initializing();

private:
    StorageWatcher() = default;

    int initializations = 0;
};

} // namespace orvan
