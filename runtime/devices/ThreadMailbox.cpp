/*
 * Carries functions to a thread through its event loop. A process-wide table, guarded by its own
 * mutex, maps threads to their mailboxes; post() queues a function under the mailbox's mutex and
 * sends one wake-up event, and event() takes the whole queue and runs it in the order posted.
 */
#include "devices/ThreadMailbox.h"

#include <QCoreApplication>
#include <QHash>
#include <QThread>

namespace orvan {

namespace {

QEvent::Type wakeUpType()
{
    static const auto type = QEvent::Type(QEvent::registerEventType());
    return type;
}

std::mutex registryMutex;

// Never destroyed: a thread may still look its mailbox up while the statics go at exit.
QHash<QThread*, ThreadMailbox*>& registry()
{
    static auto* mailboxes = new QHash<QThread*, ThreadMailbox*>;
    return *mailboxes;
}

} // namespace

ThreadMailbox* ThreadMailbox::ofCurrentThread()
{
    std::lock_guard<std::mutex> locker(registryMutex);
    ThreadMailbox*& mailbox = registry()[QThread::currentThread()];
    if (!mailbox)
        mailbox = new ThreadMailbox;
    return mailbox;
}

ThreadMailbox* ThreadMailbox::of(QThread* thread)
{
    std::lock_guard<std::mutex> locker(registryMutex);
    return registry().value(thread);
}

void ThreadMailbox::forgetCurrentThread()
{
    // Taken out under the lock but deleted after it, so the destructor does not hold up other
    // threads' look-ups.
    ThreadMailbox* mailbox = nullptr;
    {
        std::lock_guard<std::mutex> locker(registryMutex);
        mailbox = registry().take(QThread::currentThread());
    }
    delete mailbox;
}

void ThreadMailbox::post(const std::function<void()>& function)
{
    QEvent* wakeUp = nullptr;
    {
        std::lock_guard<std::mutex> locker(mutex);
        pending.append(function);
        // A wake-up still on its way will take this function too, so three quick posts cost one
        // event.
        if (wakeUpPosted)
            return;
        wakeUpPosted = true;
        wakeUp = new QEvent(wakeUpType());
    }
    QCoreApplication::postEvent(this, wakeUp);
}

bool ThreadMailbox::event(QEvent* event)
{
    QList<std::function<void()>> functions;
    bool wokenUp = false;
    {
        std::lock_guard<std::mutex> locker(mutex);
        wokenUp = event->type() == wakeUpType();
        if (wokenUp) {
            // Swapped out so that the functions run without the lock and may post again; what they
            // post sets off a new wake-up.
            functions.swap(pending);
            wakeUpPosted = false;
        }
    }
    if (!wokenUp)
        return QObject::event(event);
    for (const std::function<void()>& function : qAsConst(functions))
        function();
    return true;
}

} // namespace orvan
