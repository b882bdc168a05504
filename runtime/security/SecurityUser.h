#pragma once

#include <QByteArray>
#include <QString>

// A user who may log in on the panel. The password is kept only as a salted PBKDF2 hash:
// the clear text is neither stored nor logged.
class SecurityUser
{
public:
    SecurityUser(const QString& name, const QString& password, int level);

    QString getName() const { return name; }
    int getLevel() const { return level; }

    bool checkPassword(const QString& password) const;
    QByteArray getPasswordHash() const { return passwordHash; }
    QByteArray getSalt() const { return salt; }

    void setLoginCmd(const QString& script) { loginCmd = script; }
    QString getLoginCmd() const { return loginCmd; }
    void setLogoutCmd(const QString& script) { logoutCmd = script; }
    QString getLogoutCmd() const { return logoutCmd; }

private:
    QByteArray derive(const QString& password) const;

    QString name;
    int level;
    QByteArray salt;
    QByteArray passwordHash;
    QString loginCmd;
    QString logoutCmd;
};
