#pragma once

#include <orvan/OrvanExport.h>

#include <QObject>

class QSocketNotifier;

namespace orvan {

// Turns the stop signals of the process (SIGTERM from a service manager, SIGINT from a
// terminal, SIGHUP from a closed session) into a Qt signal on the thread that made the
// watcher. The handler only writes the signal's number into a socket pair; the event loop
// reads it, so everything a stop does runs as ordinary code. One watcher per process; the
// default actions come back when it is destroyed.
class ORVAN_EXPORT SignalWatcher : public QObject
{
    Q_OBJECT

public:
    explicit SignalWatcher(QObject* parent = nullptr);
    ~SignalWatcher() override;

    // False when the socket pair or the handlers could not be set up: the signals then keep
    // their default action.
    bool isWatching() const { return notifier != nullptr; }

signals:
    // Emitted once, for the first stop signal; later ones are ignored while the stop runs.
    void stopRequested(int signalNumber);

private:
    static void handle(int signalNumber);
    void readSignal();

    int sockets[2] = { -1, -1 };
    QSocketNotifier* notifier = nullptr;
    bool stopping = false;
};

} // namespace orvan
