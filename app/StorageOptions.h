#pragma once

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QString>

namespace orvan {

class DataLoggerManager;

// The storage options of orvan-hmi: where the history goes (--storage MEDIUM=DIR, --database
// URL with --database-password-file), which panel it belongs to (--panel-id), the limits of
// the media, and the export of a data logger model's stored rows (--export-log MODEL
// [--from T] [--to T] [--csv FILE [--force]] [--utc]).
class StorageOptions
{
public:
    StorageOptions();

    void addTo(QCommandLineParser& parser) const;
    // Whether the arguments ask for an export; read before the application exists.
    static bool isExport(const QStringList& arguments);
    // For an export, before any thread runs: local times come from the zone file read once.
    static void pinTimeZone();
    bool isExport(const QCommandLineParser& parser) const { return parser.isSet(exportLog); }

    // Checks the values of the options before anything is loaded; false with a message that
    // names the value and what is expected (a usage error).
    bool check(const QCommandLineParser& parser, QString* error) const;
    // The panel's identity: --panel-id, else the host name. Rows and retained values are
    // kept under it; other parts use it to name the panel (a broker's client id).
    QString panelId(const QCommandLineParser& parser) const;

    // Sets up the storage of the project in the directory. The panel stores its history when
    // it runs for real, or when a check or screenshot names a medium or database. False, with
    // the reason, when the project gives no UUID to store under.
    bool apply(const QCommandLineParser& parser, const QString& projectDirectory, bool running,
               QString* error) const;

    // Prints the model's stored rows as CSV, or writes them to the --csv file; the exit status.
    int runExport(const QCommandLineParser& parser, const DataLoggerManager& dataLoggers) const;

private:
    bool checkStorage(const QCommandLineParser& parser, QString* error) const;
    bool checkDatabase(const QCommandLineParser& parser, QString* error) const;
    bool checkNumbers(const QCommandLineParser& parser, QString* error) const;
    // The password of --database-password-file; false when the file is not the owner's alone.
    bool readPassword(const QCommandLineParser& parser, QString* password, QString* error) const;

    QCommandLineOption storage;
    QCommandLineOption database;
    QCommandLineOption passwordFile;
    QCommandLineOption panel;
    QCommandLineOption queueRows;
    QCommandLineOption minimumFree;
    QCommandLineOption csvKeepDays;
    QCommandLineOption csvKeepSize;
    QCommandLineOption exportLog;
    QCommandLineOption from;
    QCommandLineOption to;
    QCommandLineOption csv;
    QCommandLineOption force;
    QCommandLineOption utc;
};

} // namespace orvan
