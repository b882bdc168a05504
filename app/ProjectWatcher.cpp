/*
 * Turns file system notifications into page rebuilds or a restart of the program. Each
 * notification only restarts a timer; when it runs out, the directory is compared with the
 * snapshot last acted on, and the difference decides the path. Page files that can stand alone go
 * to the panel, and the rest goes to a child process that checks the project. If that check
 * succeeds, this process replaces itself with a fresh one; otherwise the running project stays.
 */
#include "ProjectWatcher.h"

#include "Panel.h"
#include "ProjectReferences.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTextStream>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <unistd.h>

namespace orvan {

namespace {
constexpr int DefaultQuietMilliseconds = 250;

bool isPageFile(const QString& fileName)
{
    return fileName.endsWith(QLatin1String(".XPG.xml"), Qt::CaseInsensitive);
}

// The problems of a check's JSON report, as banner lines.
QStringList problemsOf(const QByteArray& json)
{
    QStringList problems;
    // Output that is not valid JSON gives an empty object, so the loop finds nothing and the
    // general message at the end is used. The list returned is therefore never empty.
    const QJsonObject report = QJsonDocument::fromJson(json).object();
    for (const QJsonValue& value : report.value(QStringLiteral("diagnostics")).toArray()) {
        const QJsonObject diagnostic = value.toObject();
        if (diagnostic.value(QStringLiteral("severity")).toString() != QLatin1String("error"))
            continue;
        QString where = diagnostic.value(QStringLiteral("file")).toString();
        if (diagnostic.value(QStringLiteral("line")).toInt() > 0)
            where += QLatin1Char(':') + QString::number(diagnostic.value(QStringLiteral("line")).toInt());
        problems.append(where + QLatin1String(": ") + diagnostic.value(QStringLiteral("message")).toString());
    }
    if (problems.isEmpty())
        problems.append(QStringLiteral("the new version does not load"));
    return problems;
}
} // namespace

// The path is made absolute because it is also handed to the checking process.
ProjectWatcher::ProjectWatcher(Panel& panel, const QString& projectDirectory, QObject* parent)
    : QObject(parent)
    , panel(panel)
    , directory(QDir(projectDirectory).absolutePath())
{
    quietTimer.setSingleShot(true);
    quietTimer.setInterval(DefaultQuietMilliseconds);
    connect(&quietTimer, &QTimer::timeout, this, &ProjectWatcher::settle);
    connect(&watcher, &QFileSystemWatcher::directoryChanged, this, &ProjectWatcher::noteChange);
    connect(&watcher, &QFileSystemWatcher::fileChanged, this, &ProjectWatcher::noteChange);
    connect(&check, QOverload<int, QProcess::ExitStatus>::of(&QProcess::finished), this,
            [this](int exitCode, QProcess::ExitStatus status) {
                // The exit code means nothing after a crash, so -1 stands in and takes the same
                // path as a failed check.
                projectChecked(status == QProcess::NormalExit ? exitCode : -1);
            });
}

void ProjectWatcher::start()
{
    // Taken before the watches are set, so a change made in between still shows as a difference
    // the next time settle() compares.
    applied = takeSnapshot();
    seen = applied;
    watcher.addPath(directory);
    watchFiles();
    findEmbeddedPages();
    report(QStringLiteral("watching ") + directory, false);
}

ProjectWatcher::Snapshot ProjectWatcher::takeSnapshot() const
{
    Snapshot snapshot;
    const QFileInfoList files = QDir(directory).entryInfoList({QStringLiteral("*.xml")}, QDir::Files);
    // Contents are not read: a file counts as changed when its size or its modification time
    // differs.
    for (const QFileInfo& file : files)
        snapshot.insert(file.fileName(), FileState{file.size(), file.lastModified()});
    return snapshot;
}

void ProjectWatcher::watchFiles()
{
    // A file replaced through a rename is a new file: watch whatever is there now.
    const QStringList watched = watcher.files();
    for (const QString& name : QDir(directory).entryList({QStringLiteral("*.xml")}, QDir::Files)) {
        const QString path = directory + QLatin1Char('/') + name;
        // Qt drops a file from the watched list when it is removed or renamed, so a replaced file
        // turns up here as not watched and is added again.
        if (!watched.contains(path))
            watcher.addPath(path);
    }
}

void ProjectWatcher::findEmbeddedPages()
{
    ProjectReferences references(directory);
    // Run for what it leaves in the reader, which embeddedPages() is then asked for; the returned
    // references are not needed here.
    references.check();
    embeddedPages = references.embeddedPages();
}

void ProjectWatcher::noteChange()
{
    watchFiles();
    // Starting a running timer begins its interval again: with 250 ms, notifications at 0 and 200
    // ms lead to settle() at 450 ms.
    quietTimer.start();
}

void ProjectWatcher::settle()
{
    const Snapshot current = takeSnapshot();
    // Still changing since the last quiet period ended: wait for the files to rest.
    if (current != seen) {
        seen = current;
        quietTimer.start();
        return;
    }
    const QStringList changed = changedFiles(current);
    // While a check runs, applied is left alone, so newer changes are not lost: they still differ
    // when projectChecked() starts the timer again after a failure.
    if (changed.isEmpty() || check.state() != QProcess::NotRunning)
        return;
    // Page files that were there and still are can be rebuilt alone; pages added or removed
    // change the project's page set, and a page shown inside others changes those too. A load
    // that stopped is done again whatever changed.
    bool pagesOnly = panel.report().isCompleted();
    for (const QString& fileName : changed) {
        // The page name is the part before the first dot, lower-cased to match the set:
        // "Main.XPG.xml" is looked up as "main".
        pagesOnly = pagesOnly && isPageFile(fileName) && current.contains(fileName) && applied.contains(fileName)
                && !embeddedPages.contains(fileName.section(QLatin1Char('.'), 0, 0).toLower());
    }
    // Updated before the outcome is known, so a version that fails is reported once and not tried
    // again until a file changes.
    applied = current;
    if (pagesOnly)
        rebuildPages(changed);
    else
        checkProject(changed);
}

QStringList ProjectWatcher::changedFiles(const Snapshot& current) const
{
    QStringList changed;
    for (auto it = current.cbegin(); it != current.cend(); ++it) {
        // A new file is not in applied, and value() then gives a default state with size -1, which
        // no real file has, so it is listed as changed.
        if (applied.value(it.key()) != it.value())
            changed.append(it.key());
    }
    // The loop above cannot see removed files. With a and b applied, and now an edited a and a new
    // c, the result is a, c, b.
    for (auto it = applied.cbegin(); it != applied.cend(); ++it) {
        if (!current.contains(it.key()))
            changed.append(it.key());
    }
    return changed;
}

void ProjectWatcher::rebuildPages(const QStringList& pageFiles)
{
    QStringList needProject;
    for (const QString& fileName : pageFiles) {
        QElapsedTimer timer;
        timer.start();
        QStringList problems;
        if (panel.reloadPage(fileName, &problems)) {
            const double milliseconds = double(timer.nsecsElapsed()) / 1e6;
            report(QStringLiteral("page %1 rebuilt in %2 ms").arg(fileName).arg(milliseconds, 0, 'f', 1), false);
            emit pageRebuilt(fileName, milliseconds);
        } else if (problems.size() == 1 && problems.first().endsWith(QLatin1String("loaded again"))) {
            // The page holds trends and cannot be rebuilt alone. The test relies on the exact
            // ending of the message from Panel::reloadPage().
            needProject.append(fileName);
        } else {
            report(QStringLiteral("%1 kept: the new version fails: %2").arg(fileName, problems.join(QStringLiteral("; "))),
                   true);
            emit changeRejected(fileName, problems);
        }
    }
    // The rebuilt pages may link to other pages now.
    findEmbeddedPages();
    // Such pages are gathered so that one check covers them all, as only one process can run in
    // check.
    if (!needProject.isEmpty())
        checkProject(needProject);
}

void ProjectWatcher::checkProject(const QStringList& changed)
{
    // Kept for projectChecked(), which runs later and is given only the exit code.
    checkedFiles = changed;
    report(QStringLiteral("%1 changed: checking the project").arg(changed.join(QStringLiteral(", "))), false);
    QStringList arguments{QStringLiteral("--check"), QStringLiteral("--json"), directory};
    const QCoreApplication* app = QCoreApplication::instance();
    for (const char* flag : {"skip-validation", "force-virtual"}) {
        // Prepending puts the options before --check; with both set, --force-virtual comes first,
        // then --skip-validation.
        if (app->property(flag).toBool())
            arguments.prepend(QLatin1String("--") + QLatin1String(flag));
    }
    // Returns at once; the finished signal connected in the constructor brings the result to
    // projectChecked().
    check.start(QCoreApplication::applicationFilePath(), arguments);
}

void ProjectWatcher::projectChecked(int exitCode)
{
    const QByteArray json = check.readAllStandardOutput();
    if (exitCode != 0) {
        const QStringList problems = problemsOf(json);
        report(QStringLiteral("project kept: the new version fails: ") + problems.join(QStringLiteral("; ")), true);
        emit changeRejected(checkedFiles.join(QStringLiteral(", ")), problems);
        // What changed during the check is looked at now.
        quietTimer.start();
        return;
    }
    // The new version loads: start again on it, with the same arguments.
    report(QStringLiteral("project changed: loading it again"), false);
    // execv() replaces the process without the usual exit work, so text still in the stdio buffers
    // would be lost.
    fflush(stdout);
    fflush(stderr);
    const QByteArray program = QFile::encodeName(QCoreApplication::applicationFilePath());
    QList<QByteArray> arguments;
    for (const QString& argument : QCoreApplication::arguments())
        arguments.append(argument.toLocal8Bit());
    QVector<char*> argv;
    // argv points into the byte arrays in arguments, which must stay alive and unchanged until the
    // call.
    for (QByteArray& argument : arguments)
        argv.append(argument.data());
    // execv() finds the end of the list by this null pointer.
    argv.append(nullptr);
    // Returns only on failure, so the line below is reached only when the program could not be
    // started again and this one goes on.
    execv(program.constData(), argv.data());
    report(QStringLiteral("cannot start again: ") + QString::fromLocal8Bit(strerror(errno)), true);
}

void ProjectWatcher::report(const QString& line, bool toBanner)
{
    QTextStream(stdout) << "orvan-hmi: " << line << Qt::endl;
    if (toBanner)
        panel.addWarning(line);
}

} // namespace orvan
