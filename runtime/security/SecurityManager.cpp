/*
 * Keeps the users and the one logged in, checks passwords, locks a name for a while after repeated
 * failures and reports each change to the audit trail and through signals. Login and logout change
 * the state and write their audit entries under the mutex, then release it and emit through
 * notify. That order matters: the mutex is not recursive, and a slot that runs directly may call a
 * getter that locks it again. The user list itself is read without the lock, so it must be
 * complete before other threads log in.
 */
#include "security/SecurityManager.h"

#include "security/AuditTrail.h"
#include "security/SecurityUser.h"

#include <QLoggingCategory>
#include <QThread>

namespace orvan {

namespace {
Q_LOGGING_CATEGORY(lcSecurity, "orvan.security")
}

SecurityManager::SecurityManager(QObject* parent)
    : QObject(parent)
{
    // Queued connections can carry the enum as a signal argument only once its type is registered.
    qRegisterMetaType<orvan::SecurityManager::LogoutCause>();
}

SecurityManager::~SecurityManager()
{
    qDeleteAll(users);
}

// A null user is ignored. A replacement takes the earlier user's place in the list and deletes it,
// so pointers to the old one end here; if that one was logged in, nobody is afterwards, and no
// signal tells of it.
void SecurityManager::registerUser(SecurityUser* user)
{
    if (!user)
        return;
    std::lock_guard<std::mutex> locker(mutex);
    for (int i = 0; i < users.size(); ++i) {
        if (users.at(i)->getName() == user->getName()) {
            qCWarning(lcSecurity).noquote().nospace() << "User \"" << user->getName()
                                            << "\" is defined twice; the later one is kept";
            if (current == users.at(i))
                current = nullptr;
            delete users.at(i);
            users[i] = user;
            return;
        }
    }
    users.append(user);
}

SecurityUser* SecurityManager::getUser(const QString& name) const
{
    for (SecurityUser* user : users) {
        if (user->getName() == name)
            return user;
    }
    return nullptr;
}

QStringList SecurityManager::userNames() const
{
    QStringList names;
    for (const SecurityUser* user : users)
        names.append(user->getName());
    return names;
}

// On the manager's own thread the signals have been delivered to direct slots when this returns;
// from another thread they come later, from the event loop. Call it without the mutex held.
void SecurityManager::notify(std::function<void()> emitter)
{
    if (QThread::currentThread() == thread())
        emitter();
    else
        QMetaObject::invokeMethod(this, std::move(emitter), Qt::QueuedConnection);
}

bool SecurityManager::login(const QString& name, const QString& password)
{
    return tryLogin(name, password) == LoggedIn;
}

// With a limit of 5, failures one to four return false and the fifth sets the end of the lockout.
// The count goes back to 0 there, so after the lockout it again takes five failures to lock the
// name.
bool SecurityManager::countFailure(const QString& name)
{
    Failures& entry = failures[name];
    if (++entry.count < LockoutFailures)
        return false;
    entry.count = 0;
    entry.lockedUntil = QDateTime::currentDateTimeUtc().addSecs(lockoutSeconds);
    return true;
}

SecurityManager::LoginResult SecurityManager::tryLogin(const QString& name, const QString& password)
{
    // A locked name leaves before the password check and before countFailure, so attempts made
    // during a lockout do not prolong it.
    if (const int seconds = lockedSeconds(name)) {
        AuditTrail::instance()->recordLoginFailed(name);
        qCWarning(lcSecurity).noquote().nospace() << "Login refused for user \"" << name << "\": locked for "
                                                  << seconds << " s after failed logins";
        notify([this, name, seconds] { emit nameLocked(name, seconds); });
        return Locked;
    }
    // The hash is derived outside the lock: it takes milliseconds.
    SecurityUser* user = getUser(name);
    const bool matches = user && user->checkPassword(password);
    std::unique_lock<std::mutex> locker(mutex);
    if (!matches) {
        // Unknown names count too, so a refusal does not tell whether the name exists.
        const bool locked = countFailure(name);
        AuditTrail::instance()->recordLoginFailed(name);
        if (locked)
            AuditTrail::instance()->recordLocked(name);
        locker.unlock();
        qCWarning(lcSecurity).noquote().nospace() << "Login failed for user \"" << name << "\"";
        notify([this, name] { emit loginFailed(name); });
        if (locked) {
            const int seconds = lockoutSeconds;
            notify([this, name, seconds] { emit nameLocked(name, seconds); });
        }
        return Refused;
    }
    // A success forgets the name's failures, so only failures in a row add up.
    failures.remove(name);
    SecurityUser* previous = current;
    current = user;
    if (previous)
        AuditTrail::instance()->recordLogout(previous->getName(), previous->getLevel(), false);
    AuditTrail::instance()->recordLogin(user->getName(), user->getLevel());
    locker.unlock();
    // Listeners see the old user's command and logout, then the new user's command and login, and
    // a single userChanged for the whole switch. The lambda holds bare pointers, which stay good
    // because users live as long as the manager once loading is over.
    notify([this, previous, user] {
        if (previous) {
            if (!previous->getLogoutCmd().isEmpty())
                emit runCmd(previous->getLogoutCmd(), QString());
            emit loggedOut(previous->getName(), ByHand);
        }
        if (!user->getLoginCmd().isEmpty())
            emit runCmd(user->getLoginCmd(), QString());
        emit loggedIn(user->getName());
        emit userChanged();
    });
    return LoggedIn;
}

int SecurityManager::lockedSeconds(const QString& name) const
{
    std::lock_guard<std::mutex> locker(mutex);
    const auto found = failures.constFind(name);
    if (found == failures.constEnd() || !found->lockedUntil.isValid())
        return 0;
    const qint64 left = QDateTime::currentDateTimeUtc().msecsTo(found->lockedUntil);
    // Rounds up, so a name still locked never reports 0: 1 ms left gives 1 s, 29001 ms gives 30 s.
    return left > 0 ? int((left + 999) / 1000) : 0;
}

void SecurityManager::logout()
{
    logoutUser(ByHand);
}

void SecurityManager::logoutIdle()
{
    logoutUser(Idle);
}

void SecurityManager::logoutUser(LogoutCause cause)
{
    SecurityUser* user = nullptr;
    {
        // Taking the user and clearing current in one locked step means that of two logouts at
        // once only one finds a user; the other records and emits nothing.
        std::lock_guard<std::mutex> locker(mutex);
        user = current;
        current = nullptr;
        if (user)
            AuditTrail::instance()->recordLogout(user->getName(), user->getLevel(), cause == Idle);
    }
    if (!user)
        return;
    notify([this, user, cause] {
        if (!user->getLogoutCmd().isEmpty())
            emit runCmd(user->getLogoutCmd(), QString());
        emit loggedOut(user->getName(), cause);
        emit userChanged();
    });
}

SecurityUser* SecurityManager::currentUser() const
{
    std::lock_guard<std::mutex> locker(mutex);
    return current;
}

QString SecurityManager::currentUserName() const
{
    std::lock_guard<std::mutex> locker(mutex);
    return current ? current->getName() : QString();
}

int SecurityManager::currentLevel() const
{
    std::lock_guard<std::mutex> locker(mutex);
    return current ? current->getLevel() : 0;
}

bool SecurityManager::permissionCheck(int level) const
{
    // Level 0 or below passes even with nobody logged in; level 1 already needs a user.
    if (level <= 0)
        return true;
    std::lock_guard<std::mutex> locker(mutex);
    return current && current->getLevel() >= level;
}

void SecurityManager::reportRefusedTouch(int level, const QString& page, const QString& object)
{
    AuditTrail::instance()->recordRefusedTouch(currentUserName(), level, page, object);
    notify([this, level, page, object] { emit touchRefused(level, page, object); });
}

} // namespace orvan
