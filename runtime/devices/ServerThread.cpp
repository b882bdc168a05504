#include "devices/ServerThread.h"

#include "devices/ThreadMailbox.h"

#include <QThread>

#include <condition_variable>
#include <mutex>

namespace orvan {

namespace {

// Has its mailbox before anyone posts to it, made on the thread itself, and lets it go at its
// end. Its start and its end are handshakes under a standard mutex, so that the thread
// sanitizer sees the other threads' use of it (the wake-ups of its event loop among them)
// ordered between them.
class MailboxThread : public QThread
{
public:
    void waitUntilReady() { waitFor(ready); }
    void waitUntilFinished() { waitFor(finished); }
    void stop()
    {
        {
            std::lock_guard<std::mutex> locker(stateMutex);
        }
        quit();
        waitUntilFinished();
        wait();
    }

protected:
    void run() override
    {
        ThreadMailbox::ofCurrentThread();
        announce(ready);
        exec();
        ThreadMailbox::forgetCurrentThread();
        announce(finished);
    }

private:
    void announce(bool& flag)
    {
        std::lock_guard<std::mutex> locker(stateMutex);
        flag = true;
        stateChanged.notify_all();
    }
    void waitFor(const bool& flag)
    {
        std::unique_lock<std::mutex> locker(stateMutex);
        stateChanged.wait(locker, [&flag] { return flag; });
    }

    std::mutex stateMutex;
    std::condition_variable stateChanged;
    bool ready = false;
    bool finished = false;
};

std::mutex mutex;
int users = 0;
MailboxThread* thread = nullptr;

} // namespace

void ServerThread::acquire()
{
    // The servers' writes reach the tags through the mailbox of the thread that starts them.
    ThreadMailbox::ofCurrentThread();
    std::lock_guard<std::mutex> locker(mutex);
    if (users++ > 0)
        return;
    thread = new MailboxThread;
    thread->setObjectName(QStringLiteral("orvan-servers"));
    thread->start();
    thread->waitUntilReady();
}

void ServerThread::release()
{
    MailboxThread* ending = nullptr;
    {
        std::lock_guard<std::mutex> locker(mutex);
        if (users == 0 || --users > 0)
            return;
        ending = thread;
        thread = nullptr;
    }
    ending->stop();
    delete ending;
}

void ServerThread::run(const std::function<void()>& function)
{
    MailboxThread* target = nullptr;
    {
        std::lock_guard<std::mutex> locker(mutex);
        target = thread;
    }
    Q_ASSERT(target);
    if (QThread::currentThread() == target) {
        function();
        return;
    }
    std::mutex doneMutex;
    std::condition_variable doneChanged;
    bool done = false;
    ThreadMailbox::of(target)->post([&] {
        function();
        std::lock_guard<std::mutex> locker(doneMutex);
        done = true;
        doneChanged.notify_one();
    });
    std::unique_lock<std::mutex> locker(doneMutex);
    doneChanged.wait(locker, [&done] { return done; });
}

} // namespace orvan
