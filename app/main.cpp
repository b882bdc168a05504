// orvan-hmi: loads a project directory and shows it, or checks it headless and reports.

#include "AuthorOptions.h"
#include "CommandLine.h"
#include "LoginOptions.h"
#include "MqttOptions.h"
#include "Panel.h"
#include "RemoteViewOptions.h"
#include "ServerOptions.h"
#include "storage/StorageWatcher.h"
#include "ReportSections.h"
#include "StorageOptions.h"
#include "lifecycle/SignalWatcher.h"

#include <QCommandLineParser>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLoggingCategory>
#include <QMutex>
#include <QMutexLocker>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QTextStream>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <unistd.h>
#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace {

enum ExitStatus { LoadCompleted = 0, LoadStopped = 1, ProjectUnusable = 2, NoDisplay = 2 };

// Points at the panel that is local to main, so it must be null again before that panel is
// destroyed. While it is null, messages are passed on but not kept.
orvan::Panel* activePanel = nullptr;
// Receives the messages that are echoed, and is installed again before main returns.
QtMessageHandler previousHandler = nullptr;
bool echoMessages = true;
QMutex messageMutex;

// Warnings of the load are kept for the report and the banner; they are still printed unless
// the report itself prints them.
void collectMessage(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (type != QtDebugMsg && type != QtInfoMsg) {
        // Qt calls the handler on whichever thread logs the message, so the lock lets one warning
        // at a time into the panel. It ends with this block, and the previous handler runs without
        // it.
        QMutexLocker lock(&messageMutex);
        if (activePanel)
            activePanel->addWarning(message);
    }
    if (echoMessages && previousHandler)
        previousHandler(type, context, message);
}

bool hasDisplay()
{
    return qEnvironmentVariableIsSet("DISPLAY") || qEnvironmentVariableIsSet("WAYLAND_DISPLAY");
}

// A platform asked for by the environment or by Qt's own -platform argument.
bool platformChosen(const QStringList& arguments)
{
    if (qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        return true;
    return std::any_of(arguments.cbegin(), arguments.cend(), [](const QString& argument) {
        return argument == QLatin1String("-platform") || argument == QLatin1String("--platform")
                || argument.startsWith(QLatin1String("-platform="));
    });
}

// Without a display a panel window would run unseen, polling and serving with nobody to see
// it; the author is told how to choose where it shows.
int refuseWithoutDisplay()
{
    QTextStream(stderr)
            << "orvan-hmi: there is no display (neither DISPLAY nor WAYLAND_DISPLAY is set).\n"
               "Choose where the panel shows: -platform eglfs or -platform linuxfb (the panel's own screen),\n"
               "-platform vnc (a VNC viewer), -platform offscreen (nowhere), or set QT_QPA_PLATFORM.\n"
               "For a report or an image instead of a window: --check DIR, --screenshot FILE DIR.\n";
    return NoDisplay;
}

QString defaultProject()
{
    // An installed panel finds the demo where it was installed beside it; a build tree finds it
    // next to the sources.
    const QStringList candidates = {
        QDir::cleanPath(QCoreApplication::applicationDirPath() + QLatin1String("/" ORVAN_INSTALLED_DEMO_DIR)),
        QStringLiteral(ORVAN_DEMO_DIR),
        QCoreApplication::applicationDirPath() + QLatin1String("/examples/demo"),
    };
    // The order decides: the first candidate that is a directory wins.
    for (const QString& candidate : candidates) {
        if (QFileInfo(candidate).isDir())
            return candidate;
    }
    // When no candidate exists, a path is still returned, so that the warning about an unusable
    // project directory can name one.
    return candidates.first();
}

QJsonObject jsonReport(const orvan::Panel& panel)
{
    QJsonObject report;
    report.insert(QStringLiteral("completed"), panel.report().isCompleted());
    report.insert(QStringLiteral("uuid"), panel.uuid());
    report.insert(QStringLiteral("version"), QJsonObject{{QStringLiteral("program"), orvan::CommandLine::programVersion()},
                                                         {QStringLiteral("report"), orvan::ReportSections::formatVersion}});
    QJsonArray steps;
    for (const orvan::LoadReport::Step& step : panel.report().getSteps()) {
        steps.append(QJsonObject{{QStringLiteral("step"), step.step},
                                 {QStringLiteral("file"), step.file},
                                 {QStringLiteral("ok"), step.ok},
                                 {QStringLiteral("message"), step.message}});
    }
    report.insert(QStringLiteral("steps"), steps);
    report.insert(QStringLiteral("counts"), panel.counts());
    report.insert(QStringLiteral("objectsByKind"), panel.objectsByKind());
    report.insert(QStringLiteral("warnings"), QJsonArray::fromStringList(panel.warnings()));
    orvan::ReportSections::addTo(report, panel);
    return report;
}

void printTextReport(const orvan::Panel& panel, const QString& projectDirectory, QTextStream& out)
{
    out << "Project: " << QDir(projectDirectory).absolutePath() << '\n';
    out << "UUID: " << (panel.uuid().isEmpty() ? QStringLiteral("(none)") : panel.uuid()) << '\n';
    out << "Load: " << (panel.report().isCompleted() ? "completed" : "stopped") << "\n\nSteps:\n";
    for (const orvan::LoadReport::Step& step : panel.report().getSteps()) {
        // "ok" is padded to the six characters of "FAILED" so that the step names line up.
        out << "  " << (step.ok ? "ok    " : "FAILED") << "  " << step.step;
        if (!step.file.isEmpty())
            out << "  " << step.file;
        if (!step.message.isEmpty())
            out << "  -- " << step.message;
        out << '\n';
    }
    out << "\nCounts:\n";
    const QJsonObject counts = panel.counts();
    // QJsonObject iterates in the order of its keys, so the counts come out sorted by name and two
    // reports can be compared line by line.
    for (auto it = counts.constBegin(); it != counts.constEnd(); ++it)
        out << "  " << it.key() << ": " << it.value().toInt() << '\n';
    out << "\nObjects by kind:\n";
    const QJsonObject kinds = panel.objectsByKind();
    for (auto it = kinds.constBegin(); it != kinds.constEnd(); ++it)
        out << "  " << it.key() << ": " << it.value().toInt() << '\n';
    out << "\nWarnings: " << panel.warnings().size() << '\n';
    for (const QString& warning : panel.warnings())
        out << "  " << warning << '\n';
    orvan::ReportSections::print(panel, out);
}

// Each "NAME=VALUE" is written to its tag, converted by the tag's type; the first name that is
// no tag or value the tag refuses stops with a message.
bool writeTags(orvan::Panel& panel, const QStringList& assignments, QString& error)
{
    for (const QString& assignment : assignments) {
        // Only the first equals sign splits, so "Recipe=a=b" writes "a=b" to Recipe, and "Recipe="
        // passes on an empty value. Both "Recipe" and "=5" are refused.
        const int equals = assignment.indexOf(QLatin1Char('='));
        if (equals <= 0) {
            error = QStringLiteral("--set takes NAME=VALUE, not ") + assignment;
            return false;
        }
        // Assignments before a refused one have already been written and are not taken back.
        if (!panel.writeTag(assignment.left(equals), assignment.mid(equals + 1), error))
            return false;
    }
    return true;
}

// glibc gives every thread that allocates a malloc arena of its own, kept mapped after the
// load; the load's file threads and Qt's pools would hold a dozen. Two are enough for one GUI
// thread and a few workers. MALLOC_ARENA_MAX, when set, still decides.
void boundMallocArenas()
{
#ifdef __GLIBC__
    if (!qEnvironmentVariableIsSet("MALLOC_ARENA_MAX"))
        mallopt(M_ARENA_MAX, 2);
#endif
}

} // namespace

int main(int argc, char* argv[])
{
    boundMallocArenas();
    // Options are read before the application exists: they decide the platform.
    QStringList rawArguments;
    for (int i = 0; i < argc; ++i)
        rawArguments << QString::fromLocal8Bit(argv[i]);
    const bool headless = rawArguments.contains(QStringLiteral("--check"))
            || rawArguments.contains(QStringLiteral("--screenshot"))
            || orvan::StorageOptions::isExport(rawArguments);
    const QStringList informationOptions = {QStringLiteral("--help"), QStringLiteral("-h"), QStringLiteral("--help-all"),
                                            QStringLiteral("--version"), QStringLiteral("-v")};
    const bool informational = std::any_of(informationOptions.cbegin(), informationOptions.cend(),
                                           [&](const QString& option) { return rawArguments.contains(option); });
    if (!headless && !informational && !hasDisplay() && !platformChosen(rawArguments))
        return refuseWithoutDisplay();
    if ((headless || informational) && !qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (orvan::StorageOptions::isExport(rawArguments))
        orvan::StorageOptions::pinTimeZone();
    if (qgetenv("QT_QPA_PLATFORM") == "offscreen")
        QQuickWindow::setSceneGraphBackend(QSGRendererInterface::Software);
    // Headless machines often have no session runtime directory; give Qt the private one it
    // would fall back to, without its warning on every start.
    if (!qEnvironmentVariableIsSet("XDG_RUNTIME_DIR")) {
        const QByteArray runtimeDir = QDir::tempPath().toLocal8Bit() + "/runtime-" + QByteArray::number(getuid());
        if (QDir().mkpath(QString::fromLocal8Bit(runtimeDir))
            && QFile::setPermissions(QString::fromLocal8Bit(runtimeDir),
                                     QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner))
            qputenv("XDG_RUNTIME_DIR", runtimeDir);
    }

    QGuiApplication app(argc, argv);
    // Debug lines of the parsers are for developers; QT_LOGGING_RULES brings them back.
    if (!qEnvironmentVariableIsSet("QT_LOGGING_RULES"))
        QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false"));
    QCoreApplication::setApplicationName(QStringLiteral("orvan-hmi"));
    QCoreApplication::setApplicationVersion(orvan::CommandLine::programVersion());

    QCommandLineParser options;
    options.setApplicationDescription(QStringLiteral("Loads an operator-panel project and shows it."));
    options.addPositionalArgument(QStringLiteral("project"), QStringLiteral("Project directory (default: the demo)."),
                                 QStringLiteral("[PROJECT_DIR]"));
    const QCommandLineOption check(QStringLiteral("check"), QStringLiteral("Load headless and print a load report."));
    const QCommandLineOption json(QStringLiteral("json"), QStringLiteral("Print the load report as JSON."));
    const QCommandLineOption screenshot(QStringLiteral("screenshot"), QStringLiteral("Render a page offscreen into a PNG file."), QStringLiteral("file"));
    const QCommandLineOption page(QStringLiteral("page"), QStringLiteral("Page to render instead of the start page."), QStringLiteral("name"));
    const QCommandLineOption skipValidation(QStringLiteral("skip-validation"), QStringLiteral("Do not validate the files against their schemas."));
    const QCommandLineOption forceVirtual(QStringLiteral("force-virtual"), QStringLiteral("Bind every tag to the virtual device."));
    const QCommandLineOption fullscreen(QStringLiteral("fullscreen"), QStringLiteral("Show the window full screen."));
    const QCommandLineOption set(QStringLiteral("set"), QStringLiteral("After the load, write VALUE to the tag NAME (repeatable)."),
                                 QStringLiteral("NAME=VALUE"));
    options.addOptions({check, json, screenshot, page, skipValidation, forceVirtual, fullscreen, set});
    orvan::AuthorOptions authorOptions;
    authorOptions.addTo(options);
    orvan::ServerOptions serverOptions;
    serverOptions.addTo(options);
    orvan::LoginOptions loginOptions;
    loginOptions.addTo(options);
    orvan::MqttOptions mqttOptions;
    mqttOptions.addTo(options);
    const orvan::StorageOptions storageOptions;
    storageOptions.addTo(options);
    orvan::RemoteViewOptions remoteViewOptions;
    remoteViewOptions.addTo(options);
    orvan::CommandLine::process(options, app);
    authorOptions.read(options);
    QString storageUsage;
    if (!storageOptions.check(options, &storageUsage))
        orvan::CommandLine::usageError(options, storageUsage);
    // Other parts name the panel by it too (a broker's client id).
    app.setProperty("panel-id", storageOptions.panelId(options));

    app.setProperty("skip-validation", options.isSet(skipValidation));
    app.setProperty("force-virtual", options.isSet(forceVirtual));
    app.setProperty("fullscreen", options.isSet(fullscreen));

    const QString projectDirectory = options.positionalArguments().isEmpty()
            ? defaultProject() : options.positionalArguments().first();
    const bool report = options.isSet(check) || options.isSet(json);
    const bool jsonOutput = options.isSet(json);
    const bool exporting = storageOptions.isExport(options);

    const QFileInfo projectInfo(projectDirectory);
    const bool projectUsable = projectInfo.isDir() && projectInfo.isReadable() && projectInfo.isExecutable();
    QString serverError;
    if (!loginOptions.read(options, serverError) || !remoteViewOptions.read(options, serverError))
        orvan::CommandLine::usageError(options, serverError);
    if (!serverOptions.read(options, projectDirectory, serverError)) {
        QTextStream(stderr) << "orvan-hmi: " << serverError << '\n';
        return ProjectUnusable;
    }

    QString mqttError;
    if (!mqttOptions.read(options, projectDirectory, storageOptions.panelId(options), mqttError))
        orvan::CommandLine::usageError(options, mqttError);

    orvan::Panel panel;
    if (!panel.createWindow()) {
        QTextStream(stderr) << "orvan-hmi: the panel window could not be created\n";
        return ProjectUnusable;
    }
    // On a panel the window is up from the start, so the progress bar shows during the load.
    const bool interactive = !report && !options.isSet(screenshot) && !exporting;
    if (interactive)
        panel.showWindow();
    // A running panel ends on a stop signal through its stop path, with exit status 0 (after
    // the load when the signal comes during it); a report or an export keeps the defaults.
    std::unique_ptr<orvan::SignalWatcher> stopSignals;
    if (interactive) {
        stopSignals = std::make_unique<orvan::SignalWatcher>();
        QObject::connect(stopSignals.get(), &orvan::SignalWatcher::stopRequested, &app, [&panel, &app] {
            panel.stop();
            QMetaObject::invokeMethod(&app, &QCoreApplication::quit, Qt::QueuedConnection);
        });
    }
    panel.setBannerEnabled(interactive);
    panel.setShowStartPageFirst(!report && !exporting);
    authorOptions.applyTo(panel, report);
    serverOptions.applyTo(panel);
    loginOptions.applyTo(panel);
    mqttOptions.applyTo(panel);

    // With a JSON report, standard output carries only the report: what the library prints
    // during the load (schema validation lines) goes to standard error instead.
    int savedStdout = -1;
    if (jsonOutput || exporting) {
        fflush(stdout);
        savedStdout = dup(STDOUT_FILENO);
        dup2(STDERR_FILENO, STDOUT_FILENO);
    }
    echoMessages = !report;
    activePanel = &panel;
    previousHandler = qInstallMessageHandler(collectMessage);
    QString storageError;
    if (projectUsable && !storageOptions.apply(options, projectDirectory, interactive || exporting, &storageError))
        panel.addWarning(storageError);
    if (projectUsable)
        panel.load(projectDirectory);
    else {
        panel.addWarning(QStringLiteral("Project directory cannot be used: ") + projectDirectory);
        panel.showFault(QStringLiteral("The project folder %1 cannot be opened.").arg(projectDirectory));
    }

    int status = !projectUsable ? ProjectUnusable
                                : panel.report().isCompleted() ? LoadCompleted : LoadStopped;
    status = authorOptions.exitStatus(status, panel);

    // Tag writes given on the command line put the plant in a state before it is shown.
    if (projectUsable) {
        QString error;
        if (!writeTags(panel, options.values(set), error)) {
            if (jsonOutput) {
                fflush(stdout);
                dup2(savedStdout, STDOUT_FILENO);
                close(savedStdout);
            }
            qInstallMessageHandler(previousHandler);
            activePanel = nullptr;
            QTextStream(stderr) << "orvan-hmi: " << error << '\n';
            return ProjectUnusable;
        }
    }

    if (options.isSet(screenshot)) {
        if (options.isSet(page) && !panel.openPage(options.value(page))) {
            panel.addWarning(QStringLiteral("No page named ") + options.value(page));
            status = status == LoadCompleted ? LoadStopped : status;
        }
        if (!panel.saveScreenshot(options.value(screenshot))) {
            panel.addWarning(QStringLiteral("Cannot write screenshot ") + options.value(screenshot));
            status = status == LoadCompleted ? LoadStopped : status;
        }
    }

    if (jsonOutput || exporting) {
        fflush(stdout);
        dup2(savedStdout, STDOUT_FILENO);
        close(savedStdout);
    }
    if (exporting) {
        const int exported = projectUsable ? storageOptions.runExport(options, panel.dataLoggers()) : int(ProjectUnusable);
        qInstallMessageHandler(previousHandler);
        activePanel = nullptr;
        return exported;
    }
    if (report || options.isSet(screenshot)) {
        QTextStream out(stdout);
        if (jsonOutput)
            orvan::ReportSections::writeJson(jsonReport(panel), panel, out);
        else if (report || status != LoadCompleted)
            printTextReport(panel, projectDirectory, out);
        out.flush();
        qInstallMessageHandler(previousHandler);
        activePanel = nullptr;
        // The report is out: the process ends without tearing down what the load built, which
        // costs more than a check of a large project itself. What storage still holds (tags
        // written by --set, rows of the load) reaches its media first.
        orvan::StorageWatcher::instance()->close();
        fflush(stdout);
        fflush(stderr);
        _exit(status);
    }

    if (status != LoadCompleted)
        QTextStream(stderr) << "orvan-hmi: the load stopped; the window shows why, and so do the warnings above\n";
    panel.start();
    remoteViewOptions.start(panel, serverOptions.writeToken());
    authorOptions.startWatching(panel, projectDirectory);
    const int result = app.exec();
    qInstallMessageHandler(previousHandler);
    activePanel = nullptr;
    return result;
}
