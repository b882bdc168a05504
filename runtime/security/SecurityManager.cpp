/*
 * Keeps an owned list of users, looked up by name, and a pointer to the one logged in, which
 * always points into that list or is null. Login and logout change that pointer first and emit
 * afterwards, so connected code that asks for the level already gets the new state.
 */
#include "security/SecurityManager.h"

#include "security/SecurityUser.h"

#include <QLoggingCategory>

namespace orvan {

namespace {
Q_LOGGING_CATEGORY(lcSecurity, "orvan.security")
}

SecurityManager::SecurityManager(QObject* parent)
    : QObject(parent)
{
}

SecurityManager::~SecurityManager()
{
    qDeleteAll(users);
}

void SecurityManager::registerUser(SecurityUser* user)
{
    if (!user)
        return;
    for (int i = 0; i < users.size(); ++i) {
        if (users.at(i)->getName() == user->getName()) {
            qCWarning(lcSecurity).noquote().nospace() << "User \"" << user->getName()
                                            << "\" is defined twice; the later one is kept";
            // Cleared before the delete so it does not dangle; the session ends without a logout
            // command or signal.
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

bool SecurityManager::login(const QString& name, const QString& password)
{
    SecurityUser* user = getUser(name);
    if (!user || !user->checkPassword(password)) {
        qCWarning(lcSecurity).noquote().nospace() << "Login failed for user \"" << name << "\"";
        emit loginFailed(name);
        return false;
    }
    // Reached only with a correct password, so a failed attempt leaves the present user logged in.
    logout();
    current = user;
    if (!user->getLoginCmd().isEmpty())
        emit runCmd(user->getLoginCmd(), QString());
    emit loggedIn(user->getName());
    return true;
}

void SecurityManager::logout()
{
    if (!current)
        return;
    SecurityUser* user = current;
    // A nested logout from a connected slot now returns early.
    current = nullptr;
    if (!user->getLogoutCmd().isEmpty())
        emit runCmd(user->getLogoutCmd(), QString());
    emit loggedOut(user->getName());
}

int SecurityManager::currentLevel() const
{
    return current ? current->getLevel() : 0;
}

bool SecurityManager::permissionCheck(int level) const
{
    if (level <= 0)
        return true;
    // A user of level 2 passes 1 and 2 but not 3.
    return current && current->getLevel() >= level;
}

} // namespace orvan
