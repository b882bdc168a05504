/*
 * Turns the storage options of the command line into one StorageSettings value and prints stored
 * rows as CSV. The options must be added to the parser before it parses, and check() must pass
 * before apply(), which converts the values without testing them again. apply() gathers folders,
 * database, limits and the project's UUID, and hands them to the shared StorageWatcher as its last
 * step. runExport() then asks that watcher for the medium, so it depends on what apply() has set
 * up. Text reaches the user through the error strings or stderr, which leaves stdout to the CSV
 * rows.
 */
#include "StorageOptions.h"

#include "ExportFile.h"
#include "LegacyProjectParser.h"
#include "datalogger/DataLoggerCsvFile.h"
#include "datalogger/DataLoggerManager.h"
#include "security/AuditTrail.h"
#include "storage/StorageDatabase.h"
#include "storage/StorageMedium.h"
#include "storage/StorageWatcher.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QStandardPaths>
#include <QTextStream>

#include <cstdio>
#include <limits>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace orvan {

namespace {

// The keys do double duty: they are the MEDIUM words of --storage, and apply() uses them as the
// names of the default folders under the application's data directory. Renaming a key therefore
// also moves the history of a panel that runs on the defaults.
const QHash<QString, PersistentDataHandler::StorageType>& mediumNames()
{
    static const QHash<QString, PersistentDataHandler::StorageType> names {
        { QStringLiteral("internal"), PersistentDataHandler::InternalMemory },
        { QStringLiteral("usb"), PersistentDataHandler::USB },
        { QStringLiteral("sd"), PersistentDataHandler::SD },
    };
    return names;
}

// Clears *ok for a text that is no ISO 8601 time but does not set it, so several calls can share
// one flag that starts true. An empty text, which is also what the parser gives for an option that
// is absent, yields the fallback. A date alone is valid and means the start of that day: --to
// 2026-12-24 ends at midnight, before that day's rows.
QDateTime timeOption(const QString& text, const QDateTime& fallback, bool* ok)
{
    if (text.isEmpty())
        return fallback;
    const QDateTime time = QDateTime::fromString(text, Qt::ISODate);
    *ok = *ok && time.isValid();
    return time;
}

// A "MEDIUM=DIR" value: the medium and the folder, or false.
bool splitStorage(const QString& value, PersistentDataHandler::StorageType* medium, QString* folder)
{
    // The first '=' splits the value, so the folder itself may contain more of them.
    // "USB=/media/a=b" gives the name "usb" and the folder "/media/a=b".
    const int equals = value.indexOf(QLatin1Char('='));
    const QString name = value.left(equals).trimmed().toLower();
    // Without any '=' the index is -1, and with an empty medium it is 0; both are refused here, as
    // are an unknown medium and an empty folder. The outputs are written only after this test.
    if (equals <= 0 || !mediumNames().contains(name) || value.mid(equals + 1).isEmpty())
        return false;
    *medium = mediumNames().value(name);
    *folder = QDir(value.mid(equals + 1)).absolutePath();
    return true;
}

// Resolves links so that two spellings of one file compare equal. An export's target usually does
// not exist yet and has no canonical path of its own, so its folder is resolved and the file name
// put back. When the folder is missing too, the plain absolute path is the answer.
QString canonicalTarget(const QString& path)
{
    const QFileInfo info(path);
    if (info.exists())
        return info.canonicalFilePath();
    const QString folder = QFileInfo(info.absolutePath()).canonicalFilePath();
    return folder.isEmpty() ? info.absoluteFilePath() : QDir(folder).filePath(info.fileName());
}

// Whether path is one of the files a medium keeps: its database with its journal, or a file
// of its CSV folder. An export never writes over those.
bool isMediumFile(const QString& path, const StorageSettings& settings)
{
    const QString target = canonicalTarget(path);
    for (const QString& directory : settings.directories) {
        // A medium whose folder does not exist has no canonical path and is skipped; with an empty
        // folder the prefixes below would no longer name that medium's files.
        const QString folder = QFileInfo(directory).canonicalFilePath();
        if (folder.isEmpty())
            continue;
        const QString database = QDir(folder).filePath(settings.projectUuid + QStringLiteral(".sqlite"));
        // Prefix tests: the database name also covers the files SQLite puts beside it, such as
        // <uuid>.sqlite-wal or <uuid>.sqlite-journal. The slash in "csv/" keeps a neighbour such
        // as "csv-old" out of the match.
        if (target.startsWith(database) || target.startsWith(QDir(folder).filePath(QStringLiteral("csv/"))))
            return true;
    }
    return false;
}

// Qt prints a local time without its offset, which would leave the hour ambiguous, so the time is
// first given its own fixed offset. Eight o'clock at one hour ahead of UTC becomes
// 2026-12-24T08:00:00.000+01:00, or 2026-12-24T07:00:00.000Z with utc.
QString exportTime(const QDateTime& time, bool utc)
{
    return utc ? time.toUTC().toString(Qt::ISODateWithMs) : time.toOffsetFromUtc(time.offsetFromUtc()).toString(Qt::ISODateWithMs);
}

} // namespace

// An option with a value name takes a value; force and utc have none and are plain flags. The
// defaults in the help texts are words only: no default is given to the parser, so isSet() tells
// whether the user gave the option, and the limits in StorageSettings stand otherwise. Change a
// default there and here together.
StorageOptions::StorageOptions()
    : storage(QStringLiteral("storage"),
              QStringLiteral("Folder of a storage medium (internal, usb or sd), for example usb=/media/usb0; repeatable."),
              QStringLiteral("medium=dir"))
    , database(QStringLiteral("database"),
               QStringLiteral("Keep the history on a PostgreSQL server: postgresql://user@host:port/database. The "
                              "password comes from PGPASSFILE (~/.pgpass), a service file (?service=NAME) or "
                              "--database-password-file, never from the URL."),
               QStringLiteral("url"))
    , passwordFile(QStringLiteral("database-password-file"),
                   QStringLiteral("Read the database password from this file, readable by its owner only."),
                   QStringLiteral("file"))
    , panel(QStringLiteral("panel-id"),
            QStringLiteral("This panel's name among the panels sharing a database (default: the host name); "
                           "an export shows only this panel's rows."),
            QStringLiteral("name"))
    , queueRows(QStringLiteral("queue-rows"),
                QStringLiteral("Rows kept for a medium that is away before the oldest are dropped (default 200000)."),
                QStringLiteral("rows"))
    , minimumFree(QStringLiteral("min-free-mib"),
                  QStringLiteral("Stop writing a medium with less free space than this (default 4)."),
                  QStringLiteral("MiB"))
    , csvKeepDays(QStringLiteral("csv-keep-days"),
                  QStringLiteral("Delete CSV files older than this many days, oldest first (default 0: keep)."),
                  QStringLiteral("days"))
    , csvKeepSize(QStringLiteral("csv-keep-mib"),
                  QStringLiteral("Keep the CSV files of a medium below this size, deleting the oldest (default 1024; 0: no limit)."),
                  QStringLiteral("MiB"))
    , exportLog(QStringLiteral("export-log"), QStringLiteral("Print the stored rows of a data logger model as CSV."),
                QStringLiteral("model"))
    , from(QStringLiteral("from"), QStringLiteral("Export rows from this time on (ISO 8601)."), QStringLiteral("time"))
    , to(QStringLiteral("to"), QStringLiteral("Export rows up to this time (ISO 8601)."), QStringLiteral("time"))
    , csv(QStringLiteral("csv"), QStringLiteral("Write the exported rows to this file."), QStringLiteral("file"))
    , force(QStringLiteral("force"), QStringLiteral("Let --csv replace an existing file (never a file of a medium)."))
    , utc(QStringLiteral("utc"), QStringLiteral("Export times in UTC (with Z) rather than local time with its offset."))
{
}

// An option left out of this list is unknown to the parser: it would be refused on the command
// line, and isSet() would not find it.
void StorageOptions::addTo(QCommandLineParser& parser) const
{
    parser.addOptions({ storage, database, passwordFile, panel, queueRows, minimumFree, csvKeepDays, csvKeepSize,
                        exportLog, from, to, csv, force, utc });
}

// Compares the raw arguments, as no parser has run yet. Both spellings count, "--export-log pump"
// and "--export-log=pump"; the '=' in the prefix keeps a longer option name from matching.
bool StorageOptions::isExport(const QStringList& arguments)
{
    for (const QString& argument : arguments) {
        if (argument == QLatin1String("--export-log") || argument.startsWith(QLatin1String("--export-log=")))
            return true;
    }
    return false;
}

// Without TZ the C library checks /etc/localtime again at every local time it gives (a stat
// for each time of each row, most of a long export's time); naming the file keeps the same
// zone and reads it once. An export is short: a zone change while it runs does not matter.
void StorageOptions::pinTimeZone()
{
    // A TZ the user has set is kept. The leading colon makes the C library take the rest as the
    // name of a zone file.
    if (!qEnvironmentVariableIsSet("TZ"))
        qputenv("TZ", ":/etc/localtime");
}

// The name starts with a letter or digit and has up to 63 more characters, 64 in all. The checks
// after it run in order and stop at the first failure, so the error holds the message of one
// problem.
bool StorageOptions::check(const QCommandLineParser& parser, QString* error) const
{
    if (parser.isSet(panel)
        && !QRegularExpression(QStringLiteral("^[A-Za-z0-9][A-Za-z0-9._-]{0,63}$")).match(parser.value(panel)).hasMatch()) {
        *error = QStringLiteral("--panel-id wants a name of up to 64 letters, digits, '.', '_' or '-': ")
                + parser.value(panel);
        return false;
    }
    return checkStorage(parser, error) && checkDatabase(parser, error) && checkNumbers(parser, error);
}

// Looks only at the form of each value, not at whether the folder exists, because a medium may be
// plugged in later. Naming a medium twice passes; in apply() the last one wins.
bool StorageOptions::checkStorage(const QCommandLineParser& parser, QString* error) const
{
    for (const QString& value : parser.values(storage)) {
        PersistentDataHandler::StorageType medium;
        QString folder;
        if (!splitStorage(value, &medium, &folder)) {
            *error = QStringLiteral("--storage wants MEDIUM=DIR with MEDIUM internal, usb or sd, not ") + value;
            return false;
        }
    }
    return true;
}

// Without --database there is nothing to check except a password file that would have no use. The
// URL is parsed here only to refuse it early; apply() passes on the text as it was given.
bool StorageOptions::checkDatabase(const QCommandLineParser& parser, QString* error) const
{
    if (parser.isSet(passwordFile) && !parser.isSet(database)) {
        *error = QStringLiteral("--database-password-file belongs to a --database URL");
        return false;
    }
    if (!parser.isSet(database))
        return true;
    StorageLocation location;
    QString reason;
    if (!StorageLocation::fromUrl(parser.value(database), &location, &reason)) {
        *error = QStringLiteral("--database %1: %2").arg(parser.value(database), reason);
        return false;
    }
    if (!location.password.isEmpty()) {
        // The command line is readable by every user of the machine (ps, /proc).
        *error = QStringLiteral("--database %1: a password in the URL can be read by every user of this machine; put it "
                                "in PGPASSFILE (~/.pgpass), a service file (?service=NAME) or --database-password-file")
                         .arg(location.description());
        return false;
    }
    QString password;
    // The password is read and thrown away, so that an unusable file is a usage error at the
    // start; apply() reads it again for the settings.
    return readPassword(parser, &password, error);
}

// Options that are not given are skipped. A queue needs room for at least one row, while 0 is a
// meaningful value for the other three.
bool StorageOptions::checkNumbers(const QCommandLineParser& parser, QString* error) const
{
    for (const QCommandLineOption* option : { &queueRows, &minimumFree, &csvKeepDays, &csvKeepSize }) {
        if (!parser.isSet(*option))
            continue;
        bool ok = false;
        const qint64 number = parser.value(*option).toLongLong(&ok);
        // The upper limit keeps the conversions in apply() in range: toInt() fits, and the largest
        // size, 2147483647 MiB, is just under 2^51 bytes and fits 64 bits. Comparing the pointer
        // tells which option is at hand.
        if (!ok || number < (option == &queueRows ? 1 : 0) || number > std::numeric_limits<int>::max()) {
            *error = QStringLiteral("--%1 wants a whole number%2, not %3")
                             .arg(option->names().first(), option == &queueRows ? QStringLiteral(" of at least 1")
                                                                                : QStringLiteral(" of 0 or more"),
                                  parser.value(*option));
            return false;
        }
    }
    return true;
}

// True with the password untouched when the option is not given. Otherwise only the first line of
// the file counts; its line end is dropped, but blanks around the password are kept as part of it.
bool StorageOptions::readPassword(const QCommandLineParser& parser, QString* password, QString* error) const
{
    if (!parser.isSet(passwordFile))
        return true;
    const QString path = parser.value(passwordFile);
    QFile file(path);
    struct stat status = {};
    // The file is opened first and the open descriptor examined, so the owner and mode tested
    // below belong to the very file that is read, even if the path is replaced meanwhile.
    if (!file.open(QIODevice::ReadOnly) || ::fstat(file.handle(), &status) != 0) {
        *error = QStringLiteral("--database-password-file %1: %2").arg(path, file.errorString());
        return false;
    }
    // No permission bit of group or others may be set: mode 0600 or 0400 passes, 0640 does not.
    // The owner must be the user running the process.
    if (!S_ISREG(status.st_mode) || status.st_uid != ::getuid() || (status.st_mode & (S_IRWXG | S_IRWXO)) != 0) {
        *error = QStringLiteral("--database-password-file %1 must be a file of this user that only its owner can read "
                                "(chmod 600)")
                         .arg(path);
        return false;
    }
    *password = QString::fromUtf8(file.readLine()).remove(QRegularExpression(QStringLiteral("[\\r\\n]+$")));
    return true;
}

QString StorageOptions::panelId(const QCommandLineParser& parser) const
{
    return parser.isSet(panel) ? parser.value(panel) : StorageSettings::defaultPanelId();
}

// Works on a local StorageSettings that is published only at the end, so a failure on the way
// leaves the watcher's settings as they were.
bool StorageOptions::apply(const QCommandLineParser& parser, const QString& projectDirectory, bool running,
                           QString* error) const
{
    StorageSettings settings;
    settings.panelId = panelId(parser);
    // The default folders are the panel's own and made here; a given folder (a mount point)
    // must exist, or the medium counts as missing.
    const QString dataRoot = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    for (auto it = mediumNames().cbegin(); it != mediumNames().cend(); ++it)
        settings.directories.insert(it.value(), QDir(dataRoot).filePath(it.key()));
    // Remembers which media the user named, so that only the default folders are created further
    // down.
    QSet<PersistentDataHandler::StorageType> given;
    for (const QString& value : parser.values(storage)) {
        PersistentDataHandler::StorageType medium;
        QString folder;
        if (splitStorage(value, &medium, &folder)) {
            settings.directories.insert(medium, folder);
            given.insert(medium);
        }
    }
    settings.databaseUrl = parser.value(database);
    QString passwordError;
    readPassword(parser, &settings.databasePassword, &passwordError);
    if (parser.isSet(queueRows))
        settings.maximumQueuedRows = parser.value(queueRows).toInt();
    // The product is taken in 64 bits: 4 MiB gives 4194304, but 2048 MiB is already 2147483648 and
    // would overflow an int.
    if (parser.isSet(minimumFree))
        settings.minimumFreeBytes = parser.value(minimumFree).toLongLong() * 1024 * 1024;
    if (parser.isSet(csvKeepDays))
        settings.csvKeepDays = parser.value(csvKeepDays).toInt();
    if (parser.isSet(csvKeepSize))
        settings.csvKeepBytes = parser.value(csvKeepSize).toLongLong() * 1024 * 1024;
    // A check or screenshot that names neither a medium nor a database stops here: no folder is
    // made, the project's UUID is not needed, and the watcher is left alone.
    if (!running && !parser.isSet(storage) && !parser.isSet(database))
        return true;
    for (auto it = settings.directories.cbegin(); it != settings.directories.cend(); ++it) {
        // Making a given folder would hide a missing mount: the history would land on the disk
        // below the mount point.
        if (!given.contains(it.key()))
            QDir().mkpath(it.value());
    }
    // The parser reports failure by throwing a QString, which is turned into the error text here.
    // The UUID names the database file, so without one there is nothing to store under.
    try {
        LegacyProjectParser reader(nullptr);
        const QUuid uuid = reader.quickParseUUID(projectDirectory);
        settings.projectUuid = uuid.toString(QUuid::WithoutBraces);
    } catch (const QString& message) {
        *error = QStringLiteral("No history is kept: ") + message;
        return false;
    }
    // A null QUuid still prints as a text of zeros, so testing for an empty string alone would let
    // it through.
    if (settings.projectUuid.isEmpty() || QUuid(settings.projectUuid).isNull()) {
        *error = QStringLiteral("No history is kept: the project has no UUID");
        return false;
    }
    StorageWatcher::instance()->setSettings(settings);
    return true;
}

// Everything that can be refused, from the model's name to the output file, is settled before the
// header is written. The result is the exit status, 0 or 1.
int StorageOptions::runExport(const QCommandLineParser& parser, const DataLoggerManager& dataLoggers) const
{
    QTextStream err(stderr);
    const QString name = parser.value(exportLog).toLower();
    // "audit" is the audit trail: who logged in and out, refused touches and tag writes.
    const bool audit = name == QLatin1String("audit");
    const DataLoggerModel* model = audit ? nullptr : dataLoggers.getModel(name);
    if (!audit && !model) {
        err << "orvan-hmi: no data logger model named " << parser.value(exportLog) << '\n';
        return 1;
    }
    // One flag serves both times. Without limits the range runs from 1970 to a hundred years from
    // now, which also takes in rows stamped by a clock that ran ahead.
    bool ok = true;
    const QDateTime begin = timeOption(parser.value(from), QDateTime::fromMSecsSinceEpoch(0), &ok);
    const QDateTime end = timeOption(parser.value(to), QDateTime::currentDateTime().addYears(100), &ok);
    if (!ok) {
        err << "orvan-hmi: --from and --to want ISO 8601 times such as 2026-12-24T08:00:00\n";
        return 1;
    }
    const QString what = audit ? QStringLiteral("the audit trail") : model->getName();
    // The audit trail is read from internal memory, a model's rows from the medium the model is
    // set to.
    StorageMedium* medium = StorageWatcher::instance()->medium(audit ? PersistentDataHandler::InternalMemory
                                                                     : model->getStorageType());
    if (!medium || !medium->hasDatabase()) {
        err << "orvan-hmi: the stored rows of " << what << " cannot be read: "
            << (medium ? medium->historyProblem() : QStringLiteral("no storage is set up")) << '\n';
        return 1;
    }
    // This comes before the file is opened and does not look at --force, which may replace an
    // ordinary file but not one of a medium.
    if (parser.isSet(csv) && isMediumFile(parser.value(csv), StorageWatcher::instance()->getSettings())) {
        err << "orvan-hmi: " << parser.value(csv) << " is a file of a storage medium; the export never writes over it\n";
        return 1;
    }
    // Stays null when the rows go to stdout; both outputs are then written through the one device
    // pointer.
    std::unique_ptr<ExportFile> file;
    QFile standardOutput;
    QIODevice* out = &standardOutput;
    QString error;
    if (parser.isSet(csv)) {
        file = std::make_unique<ExportFile>(parser.value(csv));
        if (!file->open(parser.isSet(force), &error)) {
            err << "orvan-hmi: " << error << '\n';
            return 1;
        }
        out = file->device();
    } else if (!standardOutput.open(stdout, QIODevice::WriteOnly)) {
        return 1;
    }
    // Without --panel-id every panel's rows, one panel after the other, each row naming its panel.
    const bool allPanels = !parser.isSet(panel);
    const bool inUtc = parser.isSet(utc);
    const StorageMedium::Scope scope = allPanels ? StorageMedium::AllPanels : StorageMedium::ThisPanel;
    qint64 rows = 0;
    // Header and rows must agree on the extra first column, so both lambdas look at allPanels. A
    // row of panel hall-1 starts with "hall-1," below a header that starts with "Panel,".
    const auto writeLine = [&](const QString& rowPanel, QByteArray line) {
        if (allPanels)
            line.prepend(DataLoggerCsvFile::field(rowPanel).toUtf8() + ',');
        out->write(line);
        ++rows;
    };
    const auto writeHeader = [&](const QByteArray& header) { out->write(allPanels ? "Panel," + header : header); };
    bool read = false;
    if (audit) {
        writeHeader(AuditTrail::csvHeader());
        read = AuditTrail::instance()->forEachEntry(
                begin, end, scope,
                [&](const QString& rowPanel, const AuditTrail::Entry& entry) {
                    writeLine(rowPanel, AuditTrail::csvLine(entry, exportTime(entry.time, inUtc)));
                },
                &error);
    } else {
        // Serves only as a formatter here, for header() and line(). The columns have to be set
        // before the header is asked for.
        DataLoggerCsvFile format(QString(), model->getName(), DataLoggerModel::CSVFilePerStartup, QDateTime());
        format.setColumns(model->getTagnames(), model->getDisplayNames(), model->getTagDisplayFormats());
        writeHeader(format.header());
        read = model->forEachStoredRow(
                begin, end, scope,
                [&](const QString& rowPanel, const DataLoggerRow& row) {
                    writeLine(rowPanel, format.line(row, exportTime(row.time, inUtc)));
                },
                &error);
    }
    // Returns before commit(), so an export that broke off halfway is not committed as if it were
    // complete.
    if (!read) {
        err << "orvan-hmi: the stored rows of " << what << " cannot be read: " << error << '\n';
        return 1;
    }
    if (file && !file->commit(&error)) {
        err << "orvan-hmi: " << error << '\n';
        return 1;
    }
    // The count leaves out the header and goes to stderr; an export to stdout ends without such a
    // line.
    if (file)
        err << "orvan-hmi: " << rows << " rows written to " << parser.value(csv) << '\n';
    return 0;
}

} // namespace orvan
