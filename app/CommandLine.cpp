/*
 * Parses the command line, answers help and version requests, and refuses option combinations that
 * make no sense together. process() runs these in a fixed order: syntax first, then help and
 * version, then the mode table. A failure in the syntax or the table goes to usageError(), which
 * does not return, so code after a process() call can rely on a consistent command line.
 */
#include "CommandLine.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QTextStream>

#include <cstdio>
#include <cstdlib>

namespace orvan {
namespace CommandLine {

namespace {

// Options that only one mode reads: given in another they would be silently ignored.
struct ModeRule
{
    const char* option;
    const char* needs;       // one of these options must be set as well
    const char* refuses;     // none of these may be set
    const char* reason;
};

// A null needs or refuses leaves that test out; several names are separated by spaces. With --page
// but no --screenshot, the first row's needs finds nothing set and its reason is printed.
const ModeRule modeRules[] = {
    { "page", "screenshot", nullptr, "--page names the page of a --screenshot" },
    { "watch", nullptr, "check json screenshot export-log", "--watch follows the files in the panel window, not in a check, screenshot or export" },
    { "all", "check json", nullptr, "--all goes on after a stopping step of a --check" },
    { "strict", "check json", nullptr, "--strict sets the exit status of a --check" },
    { "from", "export-log", nullptr, "--from limits an --export-log" },
    { "to", "export-log", nullptr, "--to limits an --export-log" },
    { "csv", "export-log", nullptr, "--csv names the file of an --export-log" },
    { "idle-logout", nullptr, "check json screenshot export-log", "--idle-logout logs out in the panel window, not in a check, screenshot or export" },
    { "remote-view", nullptr, "check json screenshot export-log", "--remote-view serves the panel window, not a check, screenshot or export" },
    { "remote-web", "remote-view", nullptr, "--remote-web is the browser side of a --remote-view" },
    { "export-log", nullptr, "check json screenshot", "--export-log prints stored rows; it is no --check or --screenshot" },
};

bool anySet(const QCommandLineParser& parser, const char* names)
{
    const QStringList list = QString::fromLatin1(names).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    for (const QString& name : list) {
        // optionNames() holds what was found on the command line, so a name the parser was never
        // given can be asked about without a warning.
        if (parser.optionNames().contains(name))
            return true;
    }
    return false;
}

void checkModes(const QCommandLineParser& parser)
{
    for (const ModeRule& rule : modeRules) {
        if (!parser.optionNames().contains(QLatin1String(rule.option)))
            continue;
        // One name from needs is enough, and one name from refuses is too many. The first broken
        // rule in table order ends the process, so one reason is reported at a time.
        if ((rule.needs && !anySet(parser, rule.needs)) || (rule.refuses && anySet(parser, rule.refuses)))
            usageError(parser, QString::fromLatin1(rule.reason));
    }
    if (parser.positionalArguments().size() > 1)
        usageError(parser, QStringLiteral("one project directory at most, not also ")
                                   + parser.positionalArguments().at(1));
}

QString usageLine(const QCommandLineParser& parser)
{
    // The first line of Qt's help text is the usage line; if there were no line break, left(-1)
    // would return the whole text.
    const QString help = parser.helpText();
    return help.left(help.indexOf(QLatin1Char('\n')));
}

} // namespace

QString programVersion()
{
    return QStringLiteral(ORVAN_VERSION);
}

bool parseEndpoint(const QString& text, QHostAddress& address, quint16& port)
{
    // The last colon separates the port: "[::1]:8080" gives the host "::1" once the brackets are
    // off, and port 8080. With no colon, "8080" is read whole as the port.
    const int colon = text.lastIndexOf(QLatin1Char(':'));
    QString host = colon < 0 ? QString() : text.left(colon);
    if (host.startsWith(QLatin1Char('[')) && host.endsWith(QLatin1Char(']')))
        host = host.mid(1, host.size() - 2);
    else if (host.contains(QLatin1Char(':')))
        return false; // an IPv6 address needs its brackets, or its last group reads as the port
    bool number = false;
    const uint value = text.mid(colon + 1).toUInt(&number);
    if (!number || value == 0 || value > 65535)
        return false;
    // Starts as loopback and is replaced when a host was given. setAddress() takes numeric
    // addresses and looks up no names, so "localhost:8080" is refused.
    QHostAddress parsed(QHostAddress::LocalHost);
    if (!host.isEmpty() && !parsed.setAddress(host))
        return false;
    // The results are written after the last check, so a false return leaves the caller's values
    // untouched.
    address = parsed;
    port = quint16(value);
    return true;
}

void process(QCommandLineParser& parser, const QCoreApplication& app)
{
    const QCommandLineOption help = parser.addHelpOption();
    const QCommandLineOption version = parser.addVersionOption();
    // parse() is used because QCommandLineParser::process() would itself exit with status 1 on an
    // error, which here means a stopped load.
    if (!parser.parse(app.arguments()))
        usageError(parser, parser.errorText());
    if (parser.isSet(help))
        parser.showHelp(0);
    if (parser.isSet(version))
        parser.showVersion();
    checkModes(parser);
}

void usageError(const QCommandLineParser& parser, const QString& reason)
{
    QTextStream err(stderr);
    err << QCoreApplication::applicationName() << ": " << reason << '\n'
        << usageLine(parser) << '\n'
        << "Try '" << QCoreApplication::applicationName() << " --help' for more.\n";
    // ::exit() does not destroy local objects, so text still buffered in the stream would be lost
    // without this.
    err.flush();
    ::exit(UsageStatus);
}

} // namespace CommandLine
} // namespace orvan
