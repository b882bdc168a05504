#include "security/SecurityUser.h"

#include <QCryptographicHash>
#include <QPasswordDigestor>
#include <QRandomGenerator>

namespace {

constexpr int SaltLength = 16;
constexpr int KeyLength = 32;
// The hashes are derived while the project loads (about 5 ms each here with Qt's PBKDF2), so
// the count is the usual minimum rather than a server's: a project with dozens of users must
// still load quickly on a panel.
constexpr int Iterations = 1000;

} // namespace

SecurityUser::SecurityUser(const QString& name, const QString& password, int level)
    : name(name)
    , level(level)
{
    salt.resize(SaltLength);
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(salt.data()),
                                          SaltLength / int(sizeof(quint32)));
    passwordHash = derive(password);
}

QByteArray SecurityUser::derive(const QString& password) const
{
    return QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256, password.toUtf8(), salt,
                                              Iterations, KeyLength);
}

bool SecurityUser::checkPassword(const QString& password) const
{
    const QByteArray candidate = derive(password);
    if (candidate.size() != passwordHash.size())
        return false;
    // Compare every byte, so the time taken does not tell how much of the hash matched.
    unsigned char difference = 0;
    for (int i = 0; i < candidate.size(); ++i)
        difference |= static_cast<unsigned char>(candidate.at(i) ^ passwordHash.at(i));
    return difference == 0;
}
