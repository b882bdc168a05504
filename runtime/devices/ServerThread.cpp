#include "devices/ServerThread.h"

#include <QThread>

#include <mutex>

namespace orvan {

namespace {

std::mutex mutex;
int users = 0;
QThread* thread = nullptr;
QObject* context = nullptr; // lives on the thread, the receiver of what runs there

} // namespace

void ServerThread::acquire()
{
    std::lock_guard<std::mutex> locker(mutex);
    if (users++ > 0)
        return;
    thread = new QThread;
    thread->setObjectName(QStringLiteral("orvan-servers"));
    context = new QObject;
    context->moveToThread(thread);
    thread->start();
}

void ServerThread::release()
{
    QThread* ending = nullptr;
    QObject* endingContext = nullptr;
    {
        std::lock_guard<std::mutex> locker(mutex);
        if (users == 0 || --users > 0)
            return;
        ending = thread;
        endingContext = context;
        thread = nullptr;
        context = nullptr;
    }
    ending->quit();
    ending->wait();
    delete endingContext;
    delete ending;
}

void ServerThread::run(const std::function<void()>& function)
{
    QObject* target = nullptr;
    {
        std::lock_guard<std::mutex> locker(mutex);
        target = context;
    }
    Q_ASSERT(target);
    if (QThread::currentThread() == target->thread())
        function();
    else
        QMetaObject::invokeMethod(target, function, Qt::BlockingQueuedConnection);
}

bool ServerThread::isCurrent()
{
    std::lock_guard<std::mutex> locker(mutex);
    return thread && QThread::currentThread() == thread;
}

} // namespace orvan
