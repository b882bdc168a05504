/*
 * Reads the listen address and the write token of the tag servers from the command line and hands
 * them to the Panel. The options must be added before the parser processes the arguments; read
 * then checks and stores the values, and applyTo passes them on. Options that are not given leave
 * the loopback address and an empty token in place.
 */
#include "ServerOptions.h"

#include "Panel.h"

#include <QCommandLineParser>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace orvan {

ServerOptions::ServerOptions()
    : listenOption(QStringLiteral("listen"),
                   QStringLiteral("Address the tag servers listen on (default: the loopback address)."),
                   QStringLiteral("address"))
    , tokenOption(QStringLiteral("server-token"),
                  QStringLiteral("File with the token that lets tag server clients write (readable by its owner only)."),
                  QStringLiteral("file"))
{
}

void ServerOptions::addTo(QCommandLineParser& parser) const
{
    parser.addOptions({ listenOption, tokenOption });
}

bool ServerOptions::read(const QCommandLineParser& parser, const QString& projectDirectory, QString& error)
{
    if (parser.isSet(listenOption)) {
        const QString text = parser.value(listenOption);
        // The text is parsed as an address and no host name is looked up.
        if (!listenAddress.setAddress(text)) {
            error = QStringLiteral("--listen takes an IP address, not ") + text;
            return false;
        }
    }
    if (parser.isSet(tokenOption))
        return readTokenFile(parser.value(tokenOption), projectDirectory, token, error);
    return true;
}

bool ServerOptions::readTokenFile(const QString& path, const QString& projectDirectory, QByteArray& token,
                                  QString& error)
{
    const QFileInfo info(path);
    // QFileInfo follows links for exists and isFile, so a link to a regular file passes both and
    // needs a test of its own.
    if (!info.exists() || !info.isFile() || info.isSymLink()) {
        error = QStringLiteral("the server token file ") + path + QStringLiteral(" is not a regular file");
        return false;
    }
    const QFileDevice::Permissions shared = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ReadOther
        | QFileDevice::WriteOther;
    // One shared bit is enough to refuse the file: mode 640 fails on the group's read bit, 600
    // passes.
    if (info.permissions() & shared) {
        error = QStringLiteral("the server token file ") + path
            + QStringLiteral(" can be read or written by others; make it readable by its owner only (chmod 600)");
        return false;
    }
    const QString project = QDir(projectDirectory).canonicalPath();
    const QString file = info.canonicalFilePath();
    // The added slash keeps siblings apart: with the project in /srv/plant, a token in /srv/plant2
    // is accepted.
    if (!project.isEmpty() && file.startsWith(project + QLatin1Char('/'))) {
        error = QStringLiteral("the server token file must not lie in the project directory");
        return false;
    }
    QFile input(path);
    if (!input.open(QIODevice::ReadOnly) || input.size() > 4096) {
        error = QStringLiteral("the server token file ") + path + QStringLiteral(" cannot be read or is too long");
        return false;
    }
    token = input.readAll();
    // Line ends go before the test for emptiness, so a file of blank lines is refused. Spaces stay
    // part of the token.
    while (token.endsWith('\n') || token.endsWith('\r'))
        token.chop(1);
    if (token.isEmpty()) {
        error = QStringLiteral("the server token file ") + path + QStringLiteral(" is empty");
        return false;
    }
    return true;
}

void ServerOptions::applyTo(Panel& panel) const
{
    panel.setServerAccess(listenAddress, token);
}

} // namespace orvan
