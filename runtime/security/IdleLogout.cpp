/*
 * Runs one single-shot timer that each watched press, release or key starts afresh and whose end
 * calls logoutIdle on the manager. A userChanged signal also goes through restart, so the timer
 * starts at a login and stops at a logout.
 */
#include "security/IdleLogout.h"

#include "security/SecurityManager.h"

#include <QEvent>

#include <algorithm>
#include <limits>

namespace orvan {

IdleLogout::IdleLogout(SecurityManager* security, QObject* parent)
    : QObject(parent)
    , security(security)
{
    timer.setSingleShot(true);
    connect(&timer, &QTimer::timeout, security, &SecurityManager::logoutIdle);
    connect(security, &SecurityManager::userChanged, this, &IdleLogout::restart);
}

void IdleLogout::setTimeoutSeconds(int timeout)
{
    seconds = timeout;
    restart();
}

void IdleLogout::watch(QObject* target)
{
    if (target)
        target->installEventFilter(this);
}

void IdleLogout::restart()
{
    // QTimer counts milliseconds in an int: a longer time is about 24 days.
    constexpr int Longest = std::numeric_limits<int>::max() / 1000;
    // The cap keeps the product within int: 2147483 s gives 2147483000 ms.
    if (seconds > 0 && !security->currentUserName().isEmpty())
        timer.start(std::min(seconds, Longest) * 1000);
    else
        timer.stop();
}

bool IdleLogout::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::TouchBegin:
    case QEvent::TouchEnd:
    case QEvent::KeyPress:
        // An inactive timer means nobody is logged in or the timeout is off, so input must not
        // start it.
        if (timer.isActive())
            restart();
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

} // namespace orvan
