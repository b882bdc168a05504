#pragma once

#include <QEvent>
#include <QList>
#include <QObject>

#include <functional>
#include <mutex>

class QThread;

namespace orvan {

// Runs functions on the thread it lives on, posted from any thread. The functions, and the
// wake-up event that goes through Qt's queue, are handed over under a standard mutex, which
// the receiving thread takes before it reads either: so the thread sanitizer sees every
// hand-over, which it cannot through the lock of Qt's own event queue.
class ThreadMailbox : public QObject
{
public:
    // The mailbox of the calling thread, which must run an event loop; made on first use. It
    // is made on its own thread only, so that its making is ordered before any use elsewhere.
    static ThreadMailbox* ofCurrentThread();
    // The mailbox of a thread, or null when it has none.
    static ThreadMailbox* of(QThread* thread);
    // Before a thread ends, on that thread: its mailbox goes, with what it still holds.
    static void forgetCurrentThread();

    void post(const std::function<void()>& function);

private:
    ThreadMailbox() = default;
    bool event(QEvent* event) override;

    std::mutex mutex;
    QList<std::function<void()>> pending;
    bool wakeUpPosted = false;
};

} // namespace orvan
