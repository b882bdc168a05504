#pragma once

#include <QList>
#include <QObject>
#include <QString>

class SecurityUser;

namespace orvan {

// The panel's users and who is logged in. A level of 0 is open to everyone; any higher level
// needs a logged-in user of at least that level. Login and logout commands are handed out
// through runCmd, which the application connects to the script manager.
class SecurityManager : public QObject
{
    Q_OBJECT

public:
    explicit SecurityManager(QObject* parent = nullptr);
    ~SecurityManager() override;

    // Takes ownership. A later user with the same name replaces the earlier one.
    void registerUser(SecurityUser* user);
    QList<SecurityUser*> getUsers() const { return users; }
    SecurityUser* getUser(const QString& name) const;

    // Logs the named user in when the password matches; a user logged in before is logged
    // out first (its logout command runs before the new login command).
    Q_INVOKABLE bool login(const QString& name, const QString& password);
    Q_INVOKABLE void logout();

    SecurityUser* currentUser() const { return current; }
    // 0 when nobody is logged in.
    Q_INVOKABLE int currentLevel() const;
    Q_INVOKABLE bool permissionCheck(int level) const;

signals:
    void runCmd(const QString& script, const QString& condition);
    void loggedIn(const QString& name);
    void loggedOut(const QString& name);
    void loginFailed(const QString& name);

private:
    QList<SecurityUser*> users;
    SecurityUser* current = nullptr;
};

} // namespace orvan
