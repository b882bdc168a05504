/*
 * Carries a stop signal from the handler to the event loop through a socket pair. handle() writes
 * one byte to the first socket, the notifier wakes on the second, and readSignal() emits
 * stopRequested(). The handler is static and has no object to work with, so it finds its socket
 * through handlerSocket, which also marks that a watcher exists.
 */
#include "lifecycle/SignalWatcher.h"

#include <QLoggingCategory>
#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace orvan {

namespace {

Q_LOGGING_CATEGORY(lifecycle, "orvan.lifecycle")

constexpr int StopSignals[] = { SIGTERM, SIGINT, SIGHUP };
// The write end for the handler; a plain int, as only async-signal-safe work happens there.
volatile sig_atomic_t handlerSocket = -1;

QString signalName(int signalNumber)
{
    switch (signalNumber) {
    case SIGTERM:
        return QStringLiteral("SIGTERM");
    case SIGINT:
        return QStringLiteral("SIGINT");
    case SIGHUP:
        return QStringLiteral("SIGHUP");
    }
    return QStringLiteral("signal %1").arg(signalNumber);
}

} // namespace

SignalWatcher::SignalWatcher(QObject* parent)
    : QObject(parent)
{
    if (handlerSocket >= 0) {
        qCWarning(lifecycle) << "A second signal watcher is not set up";
        return;
    }
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sockets) != 0) {
        qCWarning(lifecycle) << "Stop signals keep their default action: no socket pair:" << strerror(errno);
        return;
    }
    // The handler must never block, even with a full socket.
    ::fcntl(sockets[0], F_SETFL, ::fcntl(sockets[0], F_GETFL) | O_NONBLOCK);
    // Set before the handlers are installed, so that the first signal already finds the socket.
    handlerSocket = sockets[0];
    struct sigaction action = {};
    action.sa_handler = &SignalWatcher::handle;
    sigemptyset(&action.sa_mask);
    // System calls interrupted by a stop signal are restarted where the system allows it, instead
    // of failing with EINTR.
    action.sa_flags = SA_RESTART;
    for (int signalNumber : StopSignals)
        ::sigaction(signalNumber, &action, nullptr);
    notifier = new QSocketNotifier(sockets[1], QSocketNotifier::Read, this);
    connect(notifier, &QSocketNotifier::activated, this, &SignalWatcher::readSignal);
}

SignalWatcher::~SignalWatcher()
{
    // Without a notifier no handler was installed by this object, so another watcher's handlers
    // stay untouched.
    if (!notifier)
        return;
    struct sigaction action = {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    for (int signalNumber : StopSignals)
        ::sigaction(signalNumber, &action, nullptr);
    // Cleared after the default actions are back and before the sockets close, so the handler
    // holds no descriptor number that may be reused.
    handlerSocket = -1;
    delete notifier;
    ::close(sockets[0]);
    ::close(sockets[1]);
}

void SignalWatcher::handle(int signalNumber)
{
    // write() may change errno, which the interrupted code may be about to read.
    const int savedErrno = errno;
    const char number = char(signalNumber);
    const int socket = handlerSocket;
    if (socket >= 0 && ::write(socket, &number, 1) < 0) {
        // A full socket already holds a stop request.
    }
    errno = savedErrno;
}

void SignalWatcher::readSignal()
{
    char number = 0;
    if (::read(sockets[1], &number, 1) != 1 || stopping)
        return;
    stopping = true;
    qCInfo(lifecycle).noquote() << QStringLiteral("Stopping on %1").arg(signalName(number));
    emit stopRequested(int(number));
}

} // namespace orvan
