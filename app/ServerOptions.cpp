/*
 * Takes the settings of the panel's servers from the command line, checks them and hands them to
 * the panel. read() stops at the first bad value and gives the reason; applyTo() is meant for
 * after it has succeeded. A token passes two stages: readSecretFile() checks where the file lies
 * and who may open it, then readTokenFile() checks the content.
 */
#include "ServerOptions.h"

#include "Panel.h"

#include "devices/ConnectionGuard.h"

#include <QCommandLineParser>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace orvan {

ServerOptions::ServerOptions()
    : listenOption(QStringLiteral("listen"),
                   QStringLiteral("Address every server of the panel listens on (default: the loopback address)."),
                   QStringLiteral("address"))
    , tokenOption(QStringLiteral("server-token"),
                  QStringLiteral("File with the token that lets tag server clients write (readable by its owner only)."),
                  QStringLiteral("file"))
    , modbusAllowOption(QStringLiteral("modbus-allow"),
                        QStringLiteral("Masters the Modbus server lets in, as ADDRESS[/PREFIX],... (default: any)."),
                        QStringLiteral("addresses"))
{
}

void ServerOptions::addTo(QCommandLineParser& parser) const
{
    parser.addOptions({ listenOption, tokenOption, modbusAllowOption });
}

bool ServerOptions::read(const QCommandLineParser& parser, const QString& projectDirectory, QString& error)
{
    if (parser.isSet(listenOption)) {
        const QString text = parser.value(listenOption);
        // Takes only a literal address; a host name such as localhost is refused, not looked up.
        if (!listenAddress.setAddress(text)) {
            error = QStringLiteral("--listen takes an IP address, not ") + text;
            return false;
        }
    }
    if (parser.isSet(modbusAllowOption)
        && !ConnectionGuard::parseAllowList(parser.value(modbusAllowOption), modbusAllowed, error)) {
        error.prepend(QStringLiteral("--modbus-allow: "));
        return false;
    }
    if (parser.isSet(tokenOption))
        return readTokenFile(parser.value(tokenOption), projectDirectory, token, error);
    return true;
}

// A token a guess does not find: blanks, which a file may carry by mistake, do not count.
bool ServerOptions::isStrongToken(const QByteArray& token)
{
    const QString text = QString::fromUtf8(token);
    const int blank = int(std::count_if(text.cbegin(), text.cend(), [](QChar c) { return c.isSpace(); }));
    // Counts UTF-16 units of the decoded text, not bytes: 18 characters with 3 blanks count as 15.
    // The blanks stay in the token. The message in readTokenFile() spells out the 16, so it has to
    // change along with the constant.
    return text.size() - blank >= MinimumTokenLength;
}

bool ServerOptions::readSecretFile(const QString& path, const QString& what, const QString& projectDirectory,
                                   QByteArray& secret, QString& error)
{
    const QFileInfo info(path);
    if (!info.exists() || !info.isFile() || info.isSymLink()) {
        error = what + QLatin1Char(' ') + path + QStringLiteral(" is not a regular file");
        return false;
    }
    const QFileDevice::Permissions shared = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ReadOther
        | QFileDevice::WriteOther;
    // One shared bit is enough to refuse: mode 640 fails through the group's read bit, while 600
    // and 400 pass.
    if (info.permissions() & shared) {
        error = what + QLatin1Char(' ') + path
            + QStringLiteral(" can be read or written by others; make it readable by its owner only (chmod 600)");
        return false;
    }
    const QString project = QDir(projectDirectory).canonicalPath();
    const QString file = info.canonicalFilePath();
    // Both paths are canonical, so links and .. do not hide a file inside the project. The slash
    // keeps /srv/panel from matching /srv/panel-keys/token. A project path that does not resolve
    // is empty, and without the first test every absolute path would match the slash alone.
    if (!project.isEmpty() && file.startsWith(project + QLatin1Char('/'))) {
        error = what + QStringLiteral(" must not lie in the project directory");
        return false;
    }
    QFile input(path);
    if (!input.open(QIODevice::ReadOnly) || input.size() > 4096) {
        error = what + QLatin1Char(' ') + path + QStringLiteral(" cannot be read or is too long");
        return false;
    }
    secret = input.readAll();
    // Drops the line ends an editor leaves, so abc with a CR LF gives abc; other blanks stay. An
    // empty file gives an empty secret and still succeeds, so the caller has to judge the content.
    while (secret.endsWith('\n') || secret.endsWith('\r'))
        secret.chop(1);
    return true;
}

bool ServerOptions::readTokenFile(const QString& path, const QString& projectDirectory, QByteArray& token,
                                  QString& error)
{
    const QString what = QStringLiteral("the server token file");
    if (!readSecretFile(path, what, projectDirectory, token, error))
        return false;
    if (!isStrongToken(token)) {
        error = what + QLatin1Char(' ') + path
            + QStringLiteral(" needs a token of at least 16 characters that are not blank");
        // Leaves no refused token behind, as read() passes its own member in here.
        token.clear();
        return false;
    }
    return true;
}

void ServerOptions::applyTo(Panel& panel) const
{
    panel.setServerAccess(listenAddress, token);
    panel.setModbusAllowList(modbusAllowed);
}

} // namespace orvan
