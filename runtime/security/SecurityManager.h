#pragma once

#include <orvan/OrvanExport.h>

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <mutex>

class SecurityUser;

namespace orvan {

// The panel's users and who is logged in. A level of 0 is open to everyone; any higher level
// needs a logged-in user of at least that level. Login and logout commands are handed out
// through runCmd, which the application connects to the script manager.
//
// Login, logout and the getters are thread-safe (scripts log in from worker threads); the
// signals are always emitted on the manager's thread, queued there from any other.
class ORVAN_EXPORT SecurityManager : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString userName READ currentUserName NOTIFY userChanged)
    Q_PROPERTY(int level READ currentLevel NOTIFY userChanged)
    Q_PROPERTY(QStringList userNames READ userNames CONSTANT)

public:
    // Failed logins in a row after which a name is refused for a while.
    static constexpr int LockoutFailures = 5;
    // How long a name stays refused after that, in seconds.
    static constexpr int DefaultLockoutSeconds = 30;

    enum LoginResult { LoggedIn, Refused, Locked };
    Q_ENUM(LoginResult)
    enum LogoutCause { ByHand, Idle };
    Q_ENUM(LogoutCause)

    explicit SecurityManager(QObject* parent = nullptr);
    ~SecurityManager() override;

    // Takes ownership. A later user with the same name replaces the earlier one. Load time only.
    void registerUser(SecurityUser* user);
    QList<SecurityUser*> getUsers() const { return users; }
    SecurityUser* getUser(const QString& name) const;
    QStringList userNames() const;

    void setLockoutSeconds(int seconds) { lockoutSeconds = seconds; }
    int getLockoutSeconds() const { return lockoutSeconds; }

    // Logs the named user in when the password matches; a user logged in before is logged
    // out first (its logout command runs before the new login command). A name that failed
    // LockoutFailures times in a row is refused without a check until its lockout ends.
    Q_INVOKABLE bool login(const QString& name, const QString& password);
    Q_INVOKABLE orvan::SecurityManager::LoginResult tryLogin(const QString& name, const QString& password);
    // Seconds until the name may try again; 0 when it is not locked.
    Q_INVOKABLE int lockedSeconds(const QString& name) const;
    Q_INVOKABLE void logout();
    // The idle timer's logout: as logout(), told apart in loggedOut.
    void logoutIdle();

    SecurityUser* currentUser() const;
    // Empty when nobody is logged in.
    Q_INVOKABLE QString currentUserName() const;
    // 0 when nobody is logged in.
    Q_INVOKABLE int currentLevel() const;
    Q_INVOKABLE bool permissionCheck(int level) const;

    // The touch gate reports a touch it refused; the panel offers a login for it.
    void reportRefusedTouch(int level, const QString& page, const QString& object);

signals:
    void runCmd(const QString& script, const QString& condition);
    void loggedIn(const QString& name);
    void loggedOut(const QString& name, orvan::SecurityManager::LogoutCause cause = ByHand);
    // The name only: neither the attempted password nor anything derived from it.
    void loginFailed(const QString& name);
    void nameLocked(const QString& name, int seconds);
    // Whenever the logged-in user changes (login, logout, switch).
    void userChanged();
    void touchRefused(int level, const QString& page, const QString& object);

private:
    void logoutUser(LogoutCause cause);
    // Emits now on the manager's thread, else queued to it.
    void notify(std::function<void()> emitter);
    // Called with the lock held: counts a failure and tells whether the name is now locked.
    bool countFailure(const QString& name);

    struct Failures
    {
        int count = 0;
        QDateTime lockedUntil;
    };

    QList<SecurityUser*> users;
    mutable std::mutex mutex;
    SecurityUser* current = nullptr;
    QHash<QString, Failures> failures;
    int lockoutSeconds = DefaultLockoutSeconds;
};

} // namespace orvan
