/*
 * Opens one named Qt SQL connection to an SQLite file or a PostgreSQL server, brings its tables to
 * the current schema and runs cached prepared statements on it. At a start, openChecked connects,
 * checks that the contents fit this panel and migrates them; an unfit SQLite file is moved aside
 * and a new one made in its place. The methods find the connection by its name, so it must be open
 * before transactions, execute or select are used. Qt ties a connection to the thread that made
 * it, so one object's calls belong on one thread.
 */
#include "storage/StorageDatabase.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlRecord>
#include <QUrl>
#include <QUrlQuery>

namespace orvan {

namespace {

// Every panel migrating a shared server takes this lock first, so two panels starting at
// once do not both create the tables.
constexpr qint64 MigrationLockKey = 0x6f7276616e;
// A full check of a file this large would hold the start for minutes: such a file gets the
// check of its header and schema, and damage further in is found by the writer.
constexpr qint64 FullCheckLimitBytes = 256 * 1024 * 1024;

QString errorText(const QSqlError& error)
{
    return error.text().trimmed();
}


} // namespace

// SQLite failed because of what is in the file, rather than because it is busy or cannot be
// reached: only such a file is moved aside.
bool StorageDatabase::blamesTheFile(const QString& error)
{
    // Matches SQLite's own wording, \"file is not a database\" and \"database disk image is
    // malformed\". A message such as \"database is locked\" matches neither, so a busy file stays
    // where it is.
    return error.contains(QLatin1String("not a database"), Qt::CaseInsensitive)
            || error.contains(QLatin1String("malformed"), Qt::CaseInsensitive);
}

StorageLocation StorageLocation::sqliteFile(const QString& filePath)
{
    StorageLocation location;
    location.dialect = StorageSchema::SQLite;
    location.filePath = filePath;
    return location;
}

// Builds the result in a local and assigns it at the end, so on failure the caller's location
// keeps its old value and error holds the reason.
bool StorageLocation::fromUrl(const QString& text, StorageLocation* location, QString* error)
{
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid() || (url.scheme() != QLatin1String("postgresql") && url.scheme() != QLatin1String("postgres"))) {
        *error = QStringLiteral("the database URL must be postgresql://[user[:password]@]host[:port]/database");
        return false;
    }
    StorageLocation result;
    result.dialect = StorageSchema::PostgreSQL;
    result.hostName = url.host();
    // -1 stands for a URL without a port; connect then sets none and the driver uses its default.
    result.port = url.port(-1);
    result.userName = url.userName();
    result.password = url.password();
    // Drops the leading slash: /plant gives plant. An empty path or a lone slash gives an empty
    // name, which is refused below.
    result.databaseName = url.path().mid(1);
    // libpq's own options (a socket directory as host, sslmode, connect_timeout) pass through.
    QStringList options { QStringLiteral("connect_timeout=5") };
    const QUrlQuery query(url);
    // A host option replaces the host of the URL, because a socket directory with its slashes
    // cannot stand in that part. The other options follow the timeout as key=value pairs parted by
    // semicolons.
    for (const auto& item : query.queryItems(QUrl::FullyDecoded)) {
        if (item.first == QLatin1String("host"))
            result.hostName = item.second;
        else
            options.append(item.first + QLatin1Char('=') + item.second);
    }
    result.connectOptions = options.join(QLatin1Char(';'));
    if (result.databaseName.isEmpty()) {
        *error = QStringLiteral("the database URL names no database");
        return false;
    }
    *location = result;
    return true;
}

// Text for messages. For a server it leaves out the password and the connect options, since an
// option could carry a password too.
QString StorageLocation::description() const
{
    if (dialect == StorageSchema::SQLite)
        return filePath;
    QString text = QStringLiteral("postgresql://");
    if (!userName.isEmpty())
        text += userName + QLatin1Char('@');
    text += hostName;
    if (port > 0)
        text += QLatin1Char(':') + QString::number(port);
    return text + QLatin1Char('/') + databaseName;
}

StorageDatabase::StorageDatabase(const StorageLocation& location, const QString& connectionName,
                                 const QString& panelId)
    : location(location)
    , connectionName(connectionName)
    , panelId(panelId)
{
}

StorageDatabase::~StorageDatabase()
{
    close();
}

// addDatabase registers the name even if opening then fails, so a failed connect leaves an entry
// behind; open removes it by calling close.
bool StorageDatabase::connect(QString* error)
{
    QSqlDatabase db = QSqlDatabase::addDatabase(
            location.dialect == StorageSchema::SQLite ? QStringLiteral("QSQLITE") : QStringLiteral("QPSQL"),
            connectionName);
    if (!db.isValid()) {
        // Marks a failure that another try would not cure, unlike a server that is out of reach
        // for the moment. openChecked clears the flag at each call.
        lastingFailure = true;
        *error = QStringLiteral("the Qt SQL driver for %1 is not installed")
                         .arg(location.dialect == StorageSchema::SQLite ? QStringLiteral("SQLite")
                                                                        : QStringLiteral("PostgreSQL"));
        return false;
    }
    if (location.dialect == StorageSchema::SQLite) {
        db.setDatabaseName(location.filePath);
        // A statement waits up to 5000 ms for another connection's lock before it fails as busy.
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000"));
    } else {
        db.setHostName(location.hostName);
        if (location.port > 0)
            db.setPort(location.port);
        db.setUserName(location.userName);
        db.setPassword(location.password);
        db.setDatabaseName(location.databaseName);
        db.setConnectOptions(location.connectOptions);
    }
    if (!db.open()) {
        *error = errorText(db.lastError());
        return false;
    }
    return configure(error);
}

bool StorageDatabase::configure(QString* error)
{
    QSqlQuery query(QSqlDatabase::database(connectionName, false));
    if (location.dialect == StorageSchema::PostgreSQL) {
        // The server's notices ("already exists, skipping") are no news to the panel.
        if (!query.exec(QStringLiteral("SET client_min_messages = warning"))) {
            *error = errorText(query.lastError());
            return false;
        }
        return true;
    }
    // The write-ahead log keeps every committed transaction whole across a crash, and lets
    // readers go on while the writer appends; FULL makes a commit survive a power cut.
    if (!query.exec(QStringLiteral("PRAGMA journal_mode=WAL")) || !query.next()
        || query.value(0).toString().compare(QLatin1String("wal"), Qt::CaseInsensitive) != 0) {
        *error = query.lastError().isValid() ? errorText(query.lastError())
                                             : QStringLiteral("the write-ahead log cannot be used");
        return false;
    }
    if (!query.exec(QStringLiteral("PRAGMA synchronous=FULL"))) {
        *error = errorText(query.lastError());
        return false;
    }
    return true;
}

bool StorageDatabase::open(QString* error)
{
    close();
    if (connect(error))
        return true;
    close();
    return false;
}

void StorageDatabase::close()
{
    // The queries must go before the connection: Qt warns when a connection is removed while
    // queries still use it, and they no longer work after that.
    qDeleteAll(statements);
    statements.clear();
    if (QSqlDatabase::contains(connectionName)) {
        {
            // This handle counts as a use of the connection too, so the inner block ends its life
            // before removeDatabase.
            QSqlDatabase db = QSqlDatabase::database(connectionName, false);
            db.close();
        }
        QSqlDatabase::removeDatabase(connectionName);
    }
}

bool StorageDatabase::isOpen() const
{
    return QSqlDatabase::contains(connectionName) && QSqlDatabase::database(connectionName, false).isOpen();
}

QString StorageDatabase::damageMarkerPath() const
{
    return location.filePath + QStringLiteral(".damaged");
}

// Leaves a note beside the file for the next openChecked, which looks only at whether the marker
// exists, not at its text. The database itself is not touched here, and a server gets no marker.
void StorageDatabase::markDamaged() const
{
    if (location.dialect != StorageSchema::SQLite)
        return;
    QFile marker(damageMarkerPath());
    if (marker.open(QIODevice::WriteOnly))
        marker.write("The writer found this database damaged; the next start moves it aside.\n");
}

// An SQLite file is replaced in three cases: a marker from an earlier run, an open that fails
// because of its contents, or a failed fitness check. Notice stays empty unless a file was moved
// aside; it is then set even if the new database cannot be opened.
bool StorageDatabase::openChecked(QString* notice, QString* error)
{
    notice->clear();
    lastingFailure = false;
    // Must be asked before open, because SQLite creates a missing file. If there was none, a
    // failed open has no old data to move aside and is simply reported.
    const bool existed = location.dialect == StorageSchema::SQLite && QFileInfo::exists(location.filePath);
    if (existed && QFileInfo::exists(damageMarkerPath())) {
        if (!moveAside(QStringLiteral("was found damaged while writing"), notice, error))
            return false;
        // Removed only after the move has succeeded, so a move that failed is tried again at the
        // next start.
        QFile::remove(damageMarkerPath());
        return open(error) && migrate(error);
    }
    if (!open(error)) {
        // A file that is no database fails already at setting up the journal.
        if (!existed || !blamesTheFile(*error))
            return false;
        if (!moveAside(QStringLiteral("is not a database (%1)").arg(*error), notice, error))
            return false;
        return open(error) && migrate(error);
    }
    // Two results are told apart here. Error set means the check itself could not run, for
    // instance on a busy file, and the file is left alone; a returned text says why the contents
    // are unfit and is worded to follow the file's path in the notice.
    const QString unfit = checkFitness(error);
    if (!error->isEmpty()) {
        close();
        return false;
    }
    if (!unfit.isEmpty()) {
        if (location.dialect != StorageSchema::SQLite) {
            // Tables of another version on a server are not this panel's to replace.
            lastingFailure = true;
            *error = unfit;
            close();
            return false;
        }
        if (!moveAside(unfit, notice, error))
            return false;
        // moveAside has closed the connection, so it is opened again, which creates the empty file
        // that migrate then fills.
        if (!open(error))
            return false;
    }
    if (!migrate(error)) {
        close();
        return false;
    }
    return true;
}

QString StorageDatabase::checkFitness(QString* error)
{
    error->clear();
    QSqlQuery query(QSqlDatabase::database(connectionName, false));
    if (location.dialect == StorageSchema::SQLite) {
        // A file of exactly 256 MiB still gets the full check; one byte more and it gets the short
        // one.
        const bool full = QFileInfo(location.filePath).size() <= FullCheckLimitBytes;
        // Both queries answer ok in their first row when nothing is wrong, so one test below
        // serves both. For a damaged file quick_check gives rows that describe the damage, and the
        // first becomes the reason.
        if (!query.exec(full ? QStringLiteral("PRAGMA quick_check") : QStringLiteral("SELECT 'ok' FROM sqlite_master LIMIT 1"))) {
            const QString failure = errorText(query.lastError());
            if (blamesTheFile(failure))
                return QStringLiteral("is damaged (%1)").arg(failure);
            *error = failure;
            return QString();
        }
        if (!query.next() || query.value(0).toString() != QLatin1String("ok"))
            return QStringLiteral("is damaged (%1)").arg(query.value(0).toString());
        query.finish();
        // A database of some other program: tables, but none of ours.
        if (query.exec(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE name = 'schema_version'"))
            && query.next() && query.value(0).toInt() == 0) {
            // An empty database also lacks schema_version but has no other objects either; it
            // passes, and migrate sets it up.
            query.finish();
            if (query.exec(QStringLiteral("SELECT count(*) FROM sqlite_master")) && query.next()
                && query.value(0).toInt() > 0)
                return QStringLiteral("is not a database of this panel");
        }
    }
    bool ok = false;
    // On a new database the table is missing and ok is false. That is no fault of the contents, so
    // it does not count as unfit.
    const int version = storedVersion(&ok);
    if (ok && version > StorageSchema::currentVersion())
        return QStringLiteral("was written by a newer version (schema %1, this panel knows %2)")
                .arg(version)
                .arg(StorageSchema::currentVersion());
    return QString();
}

// MAX over an empty table gives one row holding NULL, which reads as 0 with ok true. A
// schema_version table just created therefore means schema 0, from which every migration runs.
int StorageDatabase::storedVersion(bool* ok)
{
    QSqlQuery query(QSqlDatabase::database(connectionName, false));
    *ok = query.exec(QStringLiteral("SELECT MAX(version) FROM schema_version")) && query.next();
    return *ok ? query.value(0).toInt() : 0;
}

// All steps run in one transaction, and both databases can roll back table changes, so a failing
// step leaves the schema and its version as they were.
bool StorageDatabase::migrate(QString* error)
{
    QSqlDatabase db = QSqlDatabase::database(connectionName, false);
    QSqlQuery query(db);
    auto run = [&](const QString& sql) {
        // SQL that names :panel is prepared and gets this panel's id bound; other SQL is executed
        // directly. Either way a failure fills error, and the caller has to roll back.
        const bool bindsPanel = sql.contains(QLatin1String(":panel"));
        if (bindsPanel && query.prepare(sql)) {
            query.bindValue(QStringLiteral(":panel"), panelId);
            if (query.exec())
                return true;
        } else if (!bindsPanel && query.exec(sql)) {
            return true;
        }
        *error = errorText(query.lastError());
        return false;
    };
    if (!db.transaction()) {
        *error = errorText(db.lastError());
        return false;
    }
    // The lock belongs to the transaction: the commit or any of the rollbacks releases it, so
    // there is no unlock to forget.
    if (location.dialect == StorageSchema::PostgreSQL
        && !run(QStringLiteral("SELECT pg_advisory_xact_lock(%1)").arg(MigrationLockKey))) {
        db.rollback();
        return false;
    }
    if (!run(QStringLiteral("CREATE TABLE IF NOT EXISTS schema_version (version INTEGER NOT NULL)"))) {
        db.rollback();
        return false;
    }
    bool ok = false;
    // Read again under the lock, because another panel may have migrated the server since
    // checkFitness looked. The test for a newer version is repeated for the same reason.
    int version = storedVersion(&ok);
    if (!ok) {
        *error = errorText(query.lastError());
        db.rollback();
        return false;
    }
    if (version > StorageSchema::currentVersion()) {
        *error = QStringLiteral("the database was written by a newer version (schema %1)").arg(version);
        db.rollback();
        return false;
    }
    // migration(n) leads from schema n to n + 1. With 1 stored and 3 current, migrations 1 and 2
    // run and version ends at 3, the number stored below.
    for (; version < StorageSchema::currentVersion(); ++version) {
        for (const QString& sql : StorageSchema::migration(version)) {
            if (!run(sql)) {
                db.rollback();
                return false;
            }
        }
    }
    // Replacing whatever is there keeps the table at a single row; when no migration was due, the
    // same number is written back.
    if (!run(QStringLiteral("DELETE FROM schema_version"))
        || !run(QStringLiteral("INSERT INTO schema_version (version) VALUES (%1)").arg(version))) {
        db.rollback();
        return false;
    }
    if (!db.commit()) {
        *error = errorText(db.lastError());
        return false;
    }
    return true;
}

bool StorageDatabase::moveAside(const QString& reason, QString* notice, QString* error)
{
    // The connection is closed first, so that SQLite does not go on writing to files whose names
    // change under it.
    close();
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    const QString aside = location.filePath + QStringLiteral(".unusable-") + stamp;
    // The journal files belong to the file they journal; they go with it.
    for (const QString& suffix : { QString(), QStringLiteral("-wal"), QStringLiteral("-shm") }) {
        // The suffix stays at the end: hist.db-wal becomes hist.db.unusable-STAMP-wal, the name
        // under which SQLite looks for the log of the moved file.
        const QString from = location.filePath + suffix;
        // SQLite usually deletes its journal files on closing, so missing ones are skipped.
        // QFile::rename does not overwrite, so an existing target counts as a failure.
        if (QFileInfo::exists(from) && !QFile::rename(from, aside + suffix)) {
            *error = QStringLiteral("%1 %2 and cannot be moved aside").arg(location.filePath, reason);
            return false;
        }
    }
    *notice = QStringLiteral("%1 %2; it was moved to %3 and a new database was made")
                      .arg(location.filePath, reason, aside);
    return true;
}

// Prepares each statement on first use and keeps it until close. The pointer stays this object's:
// callers must not delete it or hold it across close or open.
QSqlQuery* StorageDatabase::prepared(StorageSchema::Statement statement, QString* error)
{
    if (QSqlQuery* query = statements.value(statement))
        return query;
    auto* query = new QSqlQuery(QSqlDatabase::database(connectionName, false));
    if (!query->prepare(StorageSchema::statement(statement))) {
        if (error)
            *error = errorText(query->lastError());
        delete query;
        return nullptr;
    }
    statements.insert(statement, query);
    return query;
}

bool StorageDatabase::beginTransaction()
{
    return QSqlDatabase::database(connectionName, false).transaction();
}

bool StorageDatabase::commit()
{
    return QSqlDatabase::database(connectionName, false).commit();
}

void StorageDatabase::rollback()
{
    QSqlDatabase::database(connectionName, false).rollback();
}

// For a failed begin or commit, which return only false; statement errors come through the error
// argument of execute and selectEach.
QString StorageDatabase::lastError() const
{
    return errorText(QSqlDatabase::database(connectionName, false).lastError());
}

bool StorageDatabase::execute(StorageSchema::Statement statement, const QVariantList& values, QString* error)
{
    QSqlQuery* query = prepared(statement, error);
    if (!query)
        return false;
    // Values are bound by position, so they must come in the order of the statement's
    // placeholders.
    for (int i = 0; i < values.size(); ++i)
        query->bindValue(i, values.at(i));
    if (!query->exec()) {
        *error = errorText(query->lastError());
        return false;
    }
    // Releases the statement's hold on the database but keeps it prepared for the next call.
    query->finish();
    return true;
}

bool StorageDatabase::selectEach(StorageSchema::Statement statement, const QVariantList& values,
                                 const std::function<void(const QVariantList&)>& take, QString* error)
{
    // Collected locally because error may be null, while the return value still depends on it. On
    // success the caller's error is set to empty.
    QString failure;
    QSqlQuery* query = prepared(statement, &failure);
    if (query) {
        for (int i = 0; i < values.size(); ++i)
            query->bindValue(i, values.at(i));
        // Forward only: rows are handed on as they come, never held all at once.
        query->setForwardOnly(true);
        if (query->exec()) {
            const int columns = query->record().count();
            QVariantList row;
            while (query->next()) {
                row.clear();
                row.reserve(columns);
                for (int c = 0; c < columns; ++c)
                    row.append(query->value(c));
                take(row);
            }
            // next() returns false both at the end and on an error, so the error is asked for
            // afterwards. Take may already have received rows by then.
            if (query->lastError().isValid())
                failure = errorText(query->lastError());
            query->finish();
        } else {
            failure = errorText(query->lastError());
        }
    }
    if (error)
        *error = failure;
    return failure.isEmpty();
}

// Holds all rows in memory, so it suits small results. After a failure midway the rows read so far
// are returned, and only error tells that they are incomplete.
QList<QVariantList> StorageDatabase::select(StorageSchema::Statement statement, const QVariantList& values,
                                           QString* error)
{
    QList<QVariantList> rows;
    selectEach(statement, values, [&rows](const QVariantList& row) { rows.append(row); }, error);
    return rows;
}

} // namespace orvan
