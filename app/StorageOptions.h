#pragma once

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QString>

namespace orvan {

class DataLoggerManager;

// The storage options of orvan-hmi: where the history goes (--storage MEDIUM=DIR, --database
// URL) and the export of a data logger model's stored rows (--export-log MODEL [--from T]
// [--to T] [--csv FILE]).
class StorageOptions
{
public:
    StorageOptions();

    void addTo(QCommandLineParser& parser) const;
    // Whether the arguments ask for an export; read before the application exists.
    static bool isExport(const QStringList& arguments);
    bool isExport(const QCommandLineParser& parser) const { return parser.isSet(exportLog); }

    // Sets up the storage of the project in the directory. The panel stores its history when
    // it runs for real, or when a check or screenshot names a medium or database. False, with
    // the reason, for an option that cannot be used.
    bool apply(const QCommandLineParser& parser, const QString& projectDirectory, bool running,
               QString* error) const;

    // Prints the model's stored rows as CSV, or writes them to the --csv file; the exit status.
    int runExport(const QCommandLineParser& parser, const DataLoggerManager& dataLoggers) const;

private:
    QCommandLineOption storage;
    QCommandLineOption database;
    QCommandLineOption exportLog;
    QCommandLineOption from;
    QCommandLineOption to;
    QCommandLineOption csv;
};

} // namespace orvan
