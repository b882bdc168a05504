#pragma once

// Shared by the storage tests: media folders in a temporary directory, and a private
// PostgreSQL server on loopback.

#include "storage/StorageMedium.h"
#include "storage/StorageWatcher.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QThread>
#include <QUuid>

#include <csignal>
#include <sys/types.h>
#include <unistd.h>

// Three media folders and a project UUID; start() hands them to the storage watcher and
// restart() closes every medium first, as a panel that stops and starts again.
class StorageFixture
{
public:
    StorageFixture()
    {
        for (auto type : { orvan::PersistentDataHandler::InternalMemory, orvan::PersistentDataHandler::USB,
                           orvan::PersistentDataHandler::SD }) {
            const QString folder = root.filePath(QStringLiteral("medium%1").arg(int(type)));
            QDir().mkpath(folder);
            settings.directories.insert(type, folder);
        }
        // A fresh id for each fixture also gives each its own database file name.
        settings.projectUuid = QUuid::createUuid().toString(QUuid::WithoutBraces);
        settings.flushIntervalMs = 20;
    }
    // Runs before the members are destroyed, so the watcher is closed while its folders still
    // exist.
    ~StorageFixture() { orvan::StorageWatcher::instance()->close(); }

    QString folder(orvan::PersistentDataHandler::StorageType type) const { return settings.directories.value(type); }
    QString databaseFile() const
    {
        return QDir(folder(orvan::PersistentDataHandler::InternalMemory)).filePath(settings.projectUuid + QStringLiteral(".sqlite"));
    }
    void start() { orvan::StorageWatcher::instance()->setSettings(settings); }
    void restart()
    {
        // The settings are unchanged, so the watcher comes back with the same folders and project
        // id.
        orvan::StorageWatcher::instance()->close();
        start();
    }
    bool flush() { return orvan::StorageWatcher::instance()->flushAll(); }

    QTemporaryDir root;
    orvan::StorageSettings settings;
};

// A PostgreSQL server of its own in a temporary directory, listening on 127.0.0.1 at a free
// port, stopped by its process id. As root it runs as the postgres user.
class PrivatePostgreSQL
{
public:
    // The server has to end before the temporary directory holding its data is removed.
    ~PrivatePostgreSQL() { stop(); }

    // Empty when the server runs; otherwise why it does not. With a password, clients on
    // 127.0.0.1 must give it (scram-sha-256); without, the server trusts them.
    QString start(const QString& password = QString())
    {
        const QStringList bins = QDir(QStringLiteral("/usr/lib/postgresql")).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name | QDir::Reversed);
        for (const QString& version : bins) {
            const QString candidate = QStringLiteral("/usr/lib/postgresql/%1/bin").arg(version);
            if (QFile::exists(candidate + QStringLiteral("/initdb")))
                bin = candidate;
        }
        if (bin.isEmpty())
            return QStringLiteral("no PostgreSQL server is installed (postgresql)");
        if (!dir.isValid())
            return QStringLiteral("no temporary directory");
        if (getuid() == 0 && !run(QStringLiteral("chown"), { QStringLiteral("-R"), QStringLiteral("postgres:postgres"), dir.path() }, false))
            return QStringLiteral("cannot hand the server directory to the postgres user");
        const QString data = dir.filePath(QStringLiteral("data"));
        QStringList init { QStringLiteral("-D"), data, QStringLiteral("-U"), QStringLiteral("orvan"), QStringLiteral("--no-sync") };
        if (password.isEmpty()) {
            init << QStringLiteral("-A") << QStringLiteral("trust");
        } else {
            // The server's own socket stays trusted: createdb below uses it.
            const QString pwfile = dir.filePath(QStringLiteral("pwfile"));
            QFile file(pwfile);
            if (!file.open(QIODevice::WriteOnly) || file.write(password.toUtf8() + '\n') < 0)
                return QStringLiteral("cannot write the password file");
            file.close();
            if (getuid() == 0)
                run(QStringLiteral("chown"), { QStringLiteral("postgres:postgres"), pwfile }, false);
            init << QStringLiteral("--auth-local=trust") << QStringLiteral("--auth-host=scram-sha-256")
                 << QStringLiteral("--pwfile=") + pwfile;
        }
        if (!run(bin + QStringLiteral("/initdb"), init))
            return QStringLiteral("initdb failed: ") + output;
        QTcpServer probe;
        if (!probe.listen(QHostAddress::LocalHost, 0))
            return QStringLiteral("no free port on 127.0.0.1");
        port = probe.serverPort();
        probe.close();
        const QString problem = resume();
        if (!problem.isEmpty())
            return problem;
        if (!run(bin + QStringLiteral("/createdb"), { QStringLiteral("-h"), dir.path(), QStringLiteral("-p"),
                                                     QString::number(port), QStringLiteral("-U"), QStringLiteral("orvan"), QStringLiteral("orvan") }))
            return QStringLiteral("createdb failed: ") + output;
        return QString();
    }

    // Starts the server stopped by stop() again, on the same port with the same data.
    QString resume()
    {
        const QString data = dir.filePath(QStringLiteral("data"));
        const QString options = QStringLiteral("-k %1 -p %2 -h 127.0.0.1 -c fsync=off").arg(dir.path()).arg(port);
        if (!run(bin + QStringLiteral("/pg_ctl"), { QStringLiteral("-D"), data, QStringLiteral("-l"), dir.filePath(QStringLiteral("log")),
                                                   QStringLiteral("-o"), options, QStringLiteral("-w"), QStringLiteral("-t"), QStringLiteral("30"),
                                                   QStringLiteral("start") }))
            return QStringLiteral("the server did not start: ") + output;
        QFile pidFile(data + QStringLiteral("/postmaster.pid"));
        if (pidFile.open(QIODevice::ReadOnly))
            pid = pidFile.readLine().trimmed().toLongLong();
        if (pid <= 0)
            return QStringLiteral("the server wrote no process id");
        return QString();
    }

    void stop()
    {
        // Makes a second call harmless, and keeps -1 away from kill, where it would address every
        // process that may be signalled.
        if (pid <= 0)
            return;
        // SIGINT is the server's fast shutdown.
        ::kill(pid_t(pid), SIGINT);
        QElapsedTimer waited;
        waited.start();
        // Signal 0 delivers nothing and only tests whether the process exists. The wait ends after
        // 20 seconds at the latest.
        while (::kill(pid_t(pid), 0) == 0 && waited.elapsed() < 20000)
            QThread::msleep(50);
        pid = -1;
    }

    quint16 serverPort() const { return port; }
    QString url() const { return QStringLiteral("postgresql://orvan@127.0.0.1:%1/orvan").arg(port); }

private:
    // True only when the program ended normally with code 0 within 60 seconds. Its output and
    // error text replace those of the previous command, so a failure message quotes the command
    // that failed.
    bool run(const QString& program, const QStringList& arguments, bool asServerUser = true)
    {
        QProcess process;
        process.setProcessChannelMode(QProcess::MergedChannels);
        // initdb and pg_ctl refuse to run as root, so a test run as root switches user through
        // runuser; the double dash keeps the program's own options from being read as runuser's.
        if (asServerUser && getuid() == 0)
            process.start(QStringLiteral("runuser"), QStringList { QStringLiteral("-u"), QStringLiteral("postgres"), QStringLiteral("--"), program } + arguments);
        else
            process.start(program, arguments);
        const bool finished = process.waitForFinished(60000);
        output = QString::fromLocal8Bit(process.readAll());
        return finished && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    }

    QTemporaryDir dir;
    QString bin;
    QString output;
    quint16 port = 0;
    qint64 pid = -1;
};
