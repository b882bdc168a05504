#pragma once

#include <QHostAddress>
#include <QString>

class QCommandLineParser;
class QCoreApplication;

namespace orvan {

// How orvan-hmi reads its command line. --help and --version print and exit 0; a usage error
// (an unknown option, a missing or malformed value, an option that does not fit the mode, an
// extra argument) prints a one-line reason and the usage, and exits 2. Status 1 stays "the load
// stopped".
namespace CommandLine {

enum { UsageStatus = 2 };

// The version printed by --version and given in the load report.
QString programVersion();

// Parses the application's arguments; ends the process for --help, --version and usage errors.
void process(QCommandLineParser& parser, const QCoreApplication& app);

// An address and port a server listens on, written PORT, ADDRESS:PORT or [IPV6]:PORT; the
// address is the loopback address when only a port is given. False for anything else, a port
// of 0 or above 65535 included.
bool parseEndpoint(const QString& text, QHostAddress& address, quint16& port);

// Ends the process with a usage error.
[[noreturn]] void usageError(const QCommandLineParser& parser, const QString& reason);

} // namespace CommandLine
} // namespace orvan
