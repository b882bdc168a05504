/*
 * Starts the program with a given environment, blocks until it ends or 60 seconds pass, and
 * returns its exit code and output for jsonOf to parse; a separate helper copies project files
 * between folders.
 */
#pragma once

// Runs the built orvan-hmi as a project author does and reads its JSON report.

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QString>
#include <QStringList>

namespace orvan {

struct PanelRun
{
    // Stays -1 when the program did not start, crashed or ran out of time.
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

inline QProcessEnvironment offscreenEnvironment()
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Replaces an inherited value, so the run needs no display.
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    return environment;
}

inline PanelRun runPanel(const QStringList& arguments, const QProcessEnvironment& environment = offscreenEnvironment())
{
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral(ORVAN_HMI_PATH), arguments);
    PanelRun run;
    if (!process.waitForFinished(60000)) {
        process.kill();
        process.waitForFinished();
        // Output is not read on this path, so out and err stay empty and jsonOf gives an empty
        // object.
        return run;
    }
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.out = process.readAllStandardOutput();
    run.err = process.readAllStandardError();
    return run;
}

inline QJsonObject jsonOf(const PanelRun& run)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(run.out, &error);
    if (error.error != QJsonParseError::NoError)
        qWarning().noquote() << "not JSON:" << error.errorString() << run.out.left(400);
    // Also empty, but without a warning, when the output is a valid JSON array.
    return document.object();
}

// Copies the files of a fixture project (not its folders) into target.
inline bool copyProjectFiles(const QString& source, const QString& target)
{
    const QDir from(source);
    for (const QString& name : from.entryList(QDir::Files)) {
        // QFile::copy never overwrites: a name already in target ends the copy, and files copied
        // before it remain.
        if (!QFile::copy(from.filePath(name), target + QLatin1Char('/') + name))
            return false;
    }
    return true;
}

} // namespace orvan
