#include "devices/ServerThread.h"

#include "devices/ThreadMailbox.h"

#include <QThread>

#include <condition_variable>
#include <mutex>

namespace orvan {

namespace {

// Has its mailbox before anyone posts to it, made on the thread itself, and lets it go at its
// end.
class MailboxThread : public QThread
{
public:
    void waitUntilReady()
    {
        std::unique_lock<std::mutex> locker(readyMutex);
        readyChanged.wait(locker, [this] { return ready; });
    }

protected:
    void run() override
    {
        ThreadMailbox::ofCurrentThread();
        {
            std::lock_guard<std::mutex> locker(readyMutex);
            ready = true;
        }
        readyChanged.notify_all();
        exec();
        ThreadMailbox::forgetCurrentThread();
    }

private:
    std::mutex readyMutex;
    std::condition_variable readyChanged;
    bool ready = false;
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
    ending->quit();
    ending->wait();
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
