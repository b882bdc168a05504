#include "scripts/CallQueue.h"

#include <QSocketNotifier>
#include <QtGlobal>

#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

namespace orvan {

CallQueue::CallQueue(QObject* parent)
    : QObject(parent)
    , wakeFd(eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC))
{
    // Without a descriptor nothing could wake the owner thread: a broken machine, not bad input.
    Q_ASSERT_X(wakeFd >= 0, "CallQueue", "eventfd failed");
    notifier = new QSocketNotifier(wakeFd, QSocketNotifier::Read, this);
    connect(notifier, &QSocketNotifier::activated, this, &CallQueue::runQueued);
}

CallQueue::~CallQueue()
{
    delete notifier;
    if (wakeFd >= 0)
        ::close(wakeFd);
}

void CallQueue::post(std::function<void()> call)
{
    std::lock_guard<std::mutex> locker(mutex);
    calls.push_back(std::move(call));
    if (signalled)
        return;
    signalled = true;
    // Written under the lock, so the wake-up and the list can never disagree. A full counter
    // (EAGAIN) still wakes the reader, so its result needs no handling.
    const uint64_t one = 1;
    const ssize_t written = ::write(wakeFd, &one, sizeof one);
    Q_UNUSED(written)
}

void CallQueue::clear()
{
    std::vector<std::function<void()>> dropped;
    std::lock_guard<std::mutex> locker(mutex);
    dropped.swap(calls);
}

void CallQueue::runQueued()
{
    uint64_t count = 0;
    while (::read(wakeFd, &count, sizeof count) < 0 && errno == EINTR) {
    }
    std::vector<std::function<void()>> due;
    {
        std::lock_guard<std::mutex> locker(mutex);
        due.swap(calls);
        signalled = false;
    }
    for (const std::function<void()>& call : due)
        call();
}

} // namespace orvan
