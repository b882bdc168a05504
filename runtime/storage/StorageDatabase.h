#pragma once

#include "storage/StorageSchema.h"

#include <QHash>
#include <QList>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariantList>

#include <functional>

namespace orvan {

// Where a database is: an SQLite file, or a PostgreSQL server given by a
// "postgresql://user:password@host:port/database" URL.
struct StorageLocation
{
    StorageSchema::Dialect dialect = StorageSchema::SQLite;
    QString filePath;
    QString hostName;
    int port = -1;
    QString userName;
    QString password;
    QString databaseName;
    QString connectOptions;

    static StorageLocation sqliteFile(const QString& filePath);
    // False (with the reason) for a URL that is not a PostgreSQL URL.
    static bool fromUrl(const QString& url, StorageLocation* location, QString* error);
    // For messages: never shows the password.
    QString description() const;
};

// One connection to a storage database, used by the thread that opened it (Qt SQL ties a
// connection to its thread). Keeps its prepared statements.
class StorageDatabase
{
public:
    // A migration gives the rows of older versions to the panel of that id.
    StorageDatabase(const StorageLocation& location, const QString& connectionName,
                    const QString& panelId = QString());
    ~StorageDatabase();

    StorageDatabase(const StorageDatabase&) = delete;
    StorageDatabase& operator=(const StorageDatabase&) = delete;

    // Opens the connection and brings the schema to the current version. A file that is not
    // a database, is damaged or comes from a newer version is moved aside with a time stamp
    // and a new one is made; notice then says why. False, with the reason in error, when no
    // usable database could be had.
    bool openChecked(QString* notice, QString* error);
    // Whether the last openChecked failed for a reason that trying again does not mend (a
    // server's tables of a newer version, a missing driver), rather than a lock or an outage.
    bool failureIsLasting() const { return lastingFailure; }
    // Opens the connection to a database that openChecked already prepared.
    bool open(QString* error);
    void close();
    bool isOpen() const;

    bool beginTransaction();
    bool commit();
    void rollback();
    // Runs a writing statement with its values; false with the driver's message on failure.
    bool execute(StorageSchema::Statement statement, const QVariantList& values, QString* error);
    // Runs a reading statement; every result row as a list of values.
    QList<QVariantList> select(StorageSchema::Statement statement, const QVariantList& values,
                               QString* error = nullptr);
    // Runs a reading statement and hands each result row to take as it is read; false with
    // the reason when the statement failed.
    bool selectEach(StorageSchema::Statement statement, const QVariantList& values,
                    const std::function<void(const QVariantList&)>& take, QString* error = nullptr);

    QString lastError() const;
    // Whether an error names damage in the file (not a database, malformed pages).
    static bool blamesTheFile(const QString& error);
    // Leaves a note beside the file, so that the next start moves it aside.
    void markDamaged() const;

private:
    bool connect(QString* error);
    bool configure(QString* error);
    // Empty when the database is fit; otherwise why it is to be moved aside. A check that
    // could not run (the file busy or unreachable) sets error instead.
    QString checkFitness(QString* error);
    bool migrate(QString* error);
    int storedVersion(bool* ok);
    bool moveAside(const QString& reason, QString* notice, QString* error);
    QString damageMarkerPath() const;
    QSqlQuery* prepared(StorageSchema::Statement statement, QString* error);

    StorageLocation location;
    QString connectionName;
    QString panelId;
    bool lastingFailure = false;
    QHash<int, QSqlQuery*> statements;
};

} // namespace orvan
