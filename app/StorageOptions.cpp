/*
 * Turns the storage options into settings for the StorageWatcher and writes the stored rows of a
 * data logger model as CSV. apply chooses a folder for each medium, adds the database and the
 * project's UUID, and hands over the settings once all of them are valid. runExport looks its
 * model up in a DataLoggerManager, so the project must be loaded before it is called.
 */
#include "StorageOptions.h"

#include "LegacyProjectParser.h"
#include "datalogger/DataLoggerCsvFile.h"
#include "datalogger/DataLoggerManager.h"
#include "storage/StorageWatcher.h"

#include <QDir>
#include <QFile>
#include <QSet>
#include <QStandardPaths>
#include <QTextStream>

#include <cstdio>

namespace orvan {

namespace {

// The keys are lower case, which is why apply lowers what the user typed. They also serve as the
// names of the default folders.
const QHash<QString, PersistentDataHandler::StorageType>& mediumNames()
{
    static const QHash<QString, PersistentDataHandler::StorageType> names {
        { QStringLiteral("internal"), PersistentDataHandler::InternalMemory },
        { QStringLiteral("usb"), PersistentDataHandler::USB },
        { QStringLiteral("sd"), PersistentDataHandler::SD },
    };
    return names;
}

// An empty text takes the fallback and leaves ok alone. Otherwise ok can only turn false, so one
// flag can collect the result of several calls without a later valid time hiding an earlier bad
// one.
QDateTime timeOption(const QString& text, const QDateTime& fallback, bool* ok)
{
    if (text.isEmpty())
        return fallback;
    const QDateTime time = QDateTime::fromString(text, Qt::ISODate);
    *ok = *ok && time.isValid();
    return time;
}

} // namespace

StorageOptions::StorageOptions()
    : storage(QStringLiteral("storage"),
              QStringLiteral("Folder of a storage medium (internal, usb or sd), for example usb=/media/usb0; repeatable."),
              QStringLiteral("medium=dir"))
    , database(QStringLiteral("database"),
               QStringLiteral("Keep the history on a PostgreSQL server: postgresql://user@host:port/database "
                              "(a password belongs in ~/.pgpass or PGPASSFILE, not on the command line)."),
               QStringLiteral("url"))
    , exportLog(QStringLiteral("export-log"), QStringLiteral("Print the stored rows of a data logger model as CSV."),
                QStringLiteral("model"))
    , from(QStringLiteral("from"), QStringLiteral("Export rows from this time on (ISO 8601)."), QStringLiteral("time"))
    , to(QStringLiteral("to"), QStringLiteral("Export rows up to this time (ISO 8601)."), QStringLiteral("time"))
    , csv(QStringLiteral("csv"), QStringLiteral("Write the exported rows to this file."), QStringLiteral("file"))
{
}

void StorageOptions::addTo(QCommandLineParser& parser) const
{
    parser.addOptions({ storage, database, exportLog, from, to, csv });
}

bool StorageOptions::isExport(const QStringList& arguments)
{
    for (const QString& argument : arguments) {
        // Both spellings of an option with a value are matched, "--export-log NAME" and
        // "--export-log=NAME"; a longer name such as --export-logs is not.
        if (argument == QLatin1String("--export-log") || argument.startsWith(QLatin1String("--export-log=")))
            return true;
    }
    return false;
}

bool StorageOptions::apply(const QCommandLineParser& parser, const QString& projectDirectory, bool running,
                           QString* error) const
{
    StorageSettings settings;
    // The default folders are the panel's own and made here; a given folder (a mount point)
    // must exist, or the medium counts as missing.
    const QString dataRoot = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    for (auto it = mediumNames().cbegin(); it != mediumNames().cend(); ++it)
        settings.directories.insert(it.value(), QDir(dataRoot).filePath(it.key()));
    QSet<PersistentDataHandler::StorageType> given;
    for (const QString& value : parser.values(storage)) {
        // The value is split at the first equals sign, so "USB=/media/a=b" gives the medium usb
        // and the folder /media/a=b. The index is -1 without a sign and 0 without a medium, and
        // the test below refuses both.
        const int equals = value.indexOf(QLatin1Char('='));
        const QString medium = value.left(equals).trimmed().toLower();
        if (equals <= 0 || !mediumNames().contains(medium) || value.mid(equals + 1).isEmpty()) {
            *error = QStringLiteral("--storage wants MEDIUM=DIR with MEDIUM internal, usb or sd: ") + value;
            return false;
        }
        // This replaces the default folder, and a medium named twice keeps its last folder. A
        // relative path is resolved against the working directory.
        settings.directories.insert(mediumNames().value(medium), QDir(value.mid(equals + 1)).absolutePath());
        given.insert(mediumNames().value(medium));
    }
    settings.databaseUrl = parser.value(database);
    // A check or screenshot that names no storage ends here without settings being handed over or
    // folders made. Bad --storage values have been reported by then.
    if (!running && !parser.isSet(storage) && !parser.isSet(database))
        return true;
    for (auto it = settings.directories.cbegin(); it != settings.directories.cend(); ++it) {
        if (!given.contains(it.key()))
            QDir().mkpath(it.value());
    }
    try {
        LegacyProjectParser reader(nullptr);
        const QUuid uuid = reader.quickParseUUID(projectDirectory);
        settings.projectUuid = uuid.toString(QUuid::WithoutBraces);
    } catch (const QString& message) {
        *error = QStringLiteral("No history is kept: ") + message;
        return false;
    }
    // The text of a null UUID is not empty, so it is parsed back to recognise it.
    if (settings.projectUuid.isEmpty() || QUuid(settings.projectUuid).isNull()) {
        *error = QStringLiteral("No history is kept: the project has no UUID");
        return false;
    }
    // Every failure above returns earlier, so the watcher never gets half-filled settings.
    StorageWatcher::instance()->setSettings(settings);
    return true;
}

int StorageOptions::runExport(const QCommandLineParser& parser, const DataLoggerManager& dataLoggers) const
{
    QTextStream err(stderr);
    const QString name = parser.value(exportLog).toLower();
    const DataLoggerModel* model = dataLoggers.getModel(name);
    if (!model) {
        err << "orvan-hmi: no data logger model named " << parser.value(exportLog) << '\n';
        return 1;
    }
    bool ok = true;
    // Without limits the range runs from 1970 to a hundred years from now, so rows stamped ahead
    // of the present clock are still asked for.
    const QDateTime begin = timeOption(parser.value(from), QDateTime::fromMSecsSinceEpoch(0), &ok);
    const QDateTime end = timeOption(parser.value(to), QDateTime::currentDateTime().addYears(100), &ok);
    if (!ok) {
        err << "orvan-hmi: --from and --to want ISO 8601 times such as 2026-12-24T08:00:00\n";
        return 1;
    }
    // The object serves here to format the header and the lines; the bytes go out through the
    // QFile below.
    DataLoggerCsvFile format(QString(), model->getName(), DataLoggerModel::CSVFilePerStartup, QDateTime());
    format.setColumns(model->getTagnames(), model->getDisplayNames(), model->getTagDisplayFormats());
    QFile out;
    if (parser.isSet(csv)) {
        out.setFileName(parser.value(csv));
        if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            err << "orvan-hmi: cannot write " << out.fileName() << ": " << out.errorString() << '\n';
            return 1;
        }
    } else if (!out.open(stdout, QIODevice::WriteOnly)) {
        return 1;
    }
    // The header is written before any row is fetched, so a range without rows still gives a CSV
    // with its column names.
    out.write(format.header());
    const QList<DataLoggerRow> rows = model->readStoredRows(begin, end);
    for (const DataLoggerRow& row : rows)
        out.write(format.line(row));
    out.close();
    // The count goes to standard error, apart from the CSV data.
    if (parser.isSet(csv))
        err << "orvan-hmi: " << rows.size() << " rows written to " << parser.value(csv) << '\n';
    return 0;
}

} // namespace orvan
