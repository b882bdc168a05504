#pragma once

#include <QObject>

#include <functional>
#include <mutex>
#include <vector>

class QSocketNotifier;

namespace orvan {

// Runs calls handed in from any thread on the thread the queue lives in, in the order they were
// handed in, once that thread's event loop runs. The calls wait in a list under a std::mutex and
// an eventfd watched on the owner thread wakes it, so no Qt event crosses threads: Qt 5 guards
// its event queues with a futex-based QMutex that ThreadSanitizer cannot follow, and would make
// every hand-over look like a race.
class CallQueue : public QObject
{
    Q_OBJECT

public:
    explicit CallQueue(QObject* parent = nullptr);
    // Calls still queued are dropped, never run.
    ~CallQueue() override;

    // Safe from any thread.
    void post(std::function<void()> call);
    // Drops the calls queued so far without running them.
    void clear();

private:
    void runQueued();

    std::mutex mutex;
    std::vector<std::function<void()>> calls;
    bool signalled = false; // the eventfd has been written since the last run
    int wakeFd = -1;
    QSocketNotifier* notifier = nullptr;
};

} // namespace orvan
