#pragma once

#include <QByteArray>
#include <QCommandLineOption>
#include <QHostAddress>
#include <QList>
#include <QPair>
#include <QString>

class QCommandLineParser;

namespace orvan {

class Panel;

// The options of the panel's servers: --listen ADDRESS, where every server listens (the
// loopback address when not given); --modbus-allow ADDRESS[/PREFIX],..., the masters the
// Modbus server lets in (any, when not given); and --server-token FILE, a file only its owner
// can read, whose content is the token that lets a tag server client write tags. Without a
// token no client writes.
class ServerOptions
{
public:
    ServerOptions();

    void addTo(QCommandLineParser& parser) const;
    // False, with the reason, for an address that is none or a token file that cannot be used.
    bool read(const QCommandLineParser& parser, const QString& projectDirectory, QString& error);
    void applyTo(Panel& panel) const;
    // The token that lets clients write; empty without one.
    QByteArray writeToken() const { return token; }

    // The token in a file: a regular file, not readable or writable by group or others, and
    // outside the project directory; trailing line ends are dropped, and at least
    // MinimumTokenLength characters that are not blank must remain.
    static constexpr int MinimumTokenLength = 16;
    static bool isStrongToken(const QByteArray& token);
    static bool readTokenFile(const QString& path, const QString& projectDirectory, QByteArray& token, QString& error);
    // A secret in a file (what names it in the messages): a regular file, not readable or
    // writable by group or others, outside the project directory; trailing line ends dropped.
    static bool readSecretFile(const QString& path, const QString& what, const QString& projectDirectory,
                               QByteArray& secret, QString& error);

private:
    QCommandLineOption listenOption;
    QCommandLineOption tokenOption;
    QCommandLineOption modbusAllowOption;
    QHostAddress listenAddress = QHostAddress::LocalHost;
    QList<QPair<QHostAddress, int>> modbusAllowed;
    QByteArray token;
};

} // namespace orvan
