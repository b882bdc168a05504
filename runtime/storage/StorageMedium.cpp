#include "storage/StorageMedium.h"

#include "logging/RuntimeLogging.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStorageInfo>
#include <QThread>

#include <algorithm>
#include <chrono>
#include <sys/stat.h>
#include <unistd.h>

namespace orvan {

namespace {

// A batch commits early once it holds this many writes.
constexpr size_t BatchSize = 20000;
// How often a failing medium is tried again.
constexpr auto RetryInterval = std::chrono::milliseconds(1000);

bool isSql(StorageSchema::Statement statement)
{
    return statement != StorageSchema::StatementCount;
}

} // namespace

StorageMedium::StorageMedium(PersistentDataHandler::StorageType type, const StorageSettings& settings,
                             QObject* parent)
    : QObject(parent)
    , mediumType(type)
    , settings(settings)
    , folder(settings.directories.value(type))
    , minimumFree(settings.minimumFreeBytes)
{
    // The writer thread reports state changes through queued connections.
    qRegisterMetaType<orvan::StorageMedium::State>();
    if (settings.databaseUrl.isEmpty()) {
        location = StorageLocation::sqliteFile(
                QDir(folder).filePath(settings.projectUuid + QStringLiteral(".sqlite")));
    } else if (StorageLocation::fromUrl(settings.databaseUrl, &location, &locationError)) {
        if (!settings.databasePassword.isEmpty())
            location.password = settings.databasePassword;
    } else {
        location.databaseName.clear();
    }
    connect(this, &StorageMedium::databaseAvailable, this, &StorageMedium::readBackHistory, Qt::QueuedConnection);
    connect(this, &StorageMedium::databaseReplaced, this, &StorageMedium::readBackHistory, Qt::QueuedConnection);
}

StorageMedium::~StorageMedium()
{
    close();
}

QString StorageMedium::name() const
{
    switch (mediumType) {
    case PersistentDataHandler::InternalMemory:
        return QStringLiteral("internal memory");
    case PersistentDataHandler::USB:
        return QStringLiteral("USB storage");
    case PersistentDataHandler::SD:
        return QStringLiteral("SD card");
    }
    return QStringLiteral("storage %1").arg(int(mediumType));
}

void StorageMedium::open()
{
    if (running)
        return;
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        setState(Missing, folder.isEmpty() ? QStringLiteral("%1: no folder is set; nothing is stored there").arg(name())
                                           : QStringLiteral("%1 is missing: %2").arg(name(), folder));
    std::lock_guard<std::mutex> lock(mutex);
    running = true;
    stopping = false;
    writer = std::thread([this] { run(); });
}

void StorageMedium::openDatabase()
{
    if (databaseOpened)
        return;
    databaseOpened = true;
    const bool sqlite = location.dialect == StorageSchema::SQLite;
    bool wanted = false;
    bool opened = false;
    if (!sqlite && location.databaseName.isEmpty()) {
        setState(DatabaseFailed, QStringLiteral("%1: no history is kept: %2").arg(name(), locationError));
    } else if (sqlite && (folder.isEmpty() || !QFileInfo(folder).isDir())) {
        // A stick that is not plugged in yet: the writer opens its database when it appears.
        wanted = !folder.isEmpty();
    } else {
        auto database = std::make_unique<StorageDatabase>(location, readerConnectionName(), settings.panelId);
        QString notice;
        QString error;
        opened = database->openChecked(&notice, &error);
        if (!notice.isEmpty())
            qCWarning(storage).noquote() << name() + QStringLiteral(": ") + notice;
        if (opened) {
            reader = std::move(database);
            historyEverRead = true;
            wanted = true;
        } else {
            // A lock, a server that is down, a medium that is busy: tried again in the
            // background, the rows queued meanwhile. A database of a newer version is left.
            wanted = !database->failureIsLasting();
            setState(DatabaseFailed, wanted ? QStringLiteral("%1: %2 cannot be opened yet (%3); the rows are kept and "
                                                             "written once it opens")
                                                      .arg(name(), location.description(), error)
                                            : QStringLiteral("%1: no history is kept in %2: %3")
                                                      .arg(name(), location.description(), error));
        }
    }
    // Writes of history are taken from now on; the reader's check is done, so the writer
    // never checks the same file at the same time.
    {
        std::lock_guard<std::mutex> lock(mutex);
        databaseWanted = wanted;
        databaseChecked = opened;
        historyRead = opened;
    }
    wake.notify_all();
}

QString StorageMedium::readerConnectionName() const
{
    return QStringLiteral("orvan-storage-%1-reader-%2").arg(int(mediumType)).arg(quintptr(this));
}

void StorageMedium::readBackHistory()
{
    {
        // Once per database the writer opened: a flush or the stop may have read it already.
        std::lock_guard<std::mutex> lock(mutex);
        if (!databaseWanted || historyRead || !availableSignalled)
            return;
    }
    const bool replaced = historyEverRead;
    // One connection name per reader: the old one goes first.
    reader.reset();
    auto database = std::make_unique<StorageDatabase>(location, readerConnectionName(), settings.panelId);
    QString error;
    if (!database->open(&error)) {
        // The writer tries again and signals anew.
        std::lock_guard<std::mutex> lock(mutex);
        availableSignalled = false;
        return;
    }
    reader = std::move(database);
    historyEverRead = true;
    qCWarning(storage).noquote() << QStringLiteral("%1: %2 is open: %3 and the rows kept meanwhile are written")
                                            .arg(name(), location.description(),
                                                 replaced ? QStringLiteral("the history of the file now there was read")
                                                          : QStringLiteral("the history was read back"));
    replacedHistory = replaced;
    emit historyOpened();
    replacedHistory = false;
    {
        std::lock_guard<std::mutex> lock(mutex);
        historyRead = true;
        ++flushRequests;
    }
    wake.notify_all();
}

// On the reading thread: a database the writer opened whose history the event loop has not
// read yet (a flush or the stop came first) is read now, so that its rows are written.
void StorageMedium::readAwaitedHistory()
{
    if (QThread::currentThread() == thread())
        readBackHistory();
}

void StorageMedium::close()
{
    readAwaitedHistory();
    {
        std::lock_guard<std::mutex> lock(mutex);
        if (!running)
            return;
        stopping = true;
    }
    wake.notify_all();
    writer.join();
    reader.reset();
    std::lock_guard<std::mutex> lock(mutex);
    running = false;
    drained.notify_all();
}

bool StorageMedium::hasDatabase() const
{
    return reader != nullptr;
}

void StorageMedium::write(StorageSchema::Statement statement, const QVariantList& values)
{
    writeAll(statement, { values });
}

QVariantList StorageMedium::keyed(const QVariantList& values) const
{
    QVariantList result;
    result.reserve(values.size() + 2);
    result.append(settings.projectUuid);
    result.append(settings.panelId);
    result.append(values);
    return result;
}

void StorageMedium::writeAll(StorageSchema::Statement statement, const QList<QVariantList>& valueLists)
{
    if (valueLists.isEmpty())
        return;
    Record record;
    record.statement = statement;
    record.valueLists.reserve(valueLists.size());
    for (const QVariantList& values : valueLists)
        record.valueLists.append(keyed(values));
    enqueue(std::move(record));
}

void StorageMedium::renumberQueued(std::initializer_list<StorageSchema::Statement> statements, const QVariant& owner,
                                   qint64 offset, qint64 from)
{
    for (StorageSchema::Statement statement : statements) {
        adjustQueued(statement, [&](QVariantList& values) {
            if (values.value(0) == owner && values.at(1).toLongLong() >= from)
                values[1] = values.at(1).toLongLong() + offset;
            return true;
        });
    }
}

qint64 StorageMedium::continueNumbering(StorageSchema::Statement numbered, StorageSchema::Statement pruning,
                                        const QVariant& owner, qint64 storedLast, qint64 unstored)
{
    const qint64 offset = qMax<qint64>(0, storedLast + 1 - unstored);
    if (offset > 0) {
        renumberQueued({ numbered }, owner, offset, unstored);
        renumberQueued({ pruning }, owner, offset);
    }
    return offset;
}

qint64 StorageMedium::lowestQueued(StorageSchema::Statement statement, const QVariant& owner)
{
    qint64 lowest = -1;
    std::unique_lock<std::mutex> lock(mutex);
    // A batch being tried is back in the queue when the writer is done with it.
    drained.wait(lock, [this] { return !writing; });
    for (const Record& record : queue) {
        if (record.statement != statement)
            continue;
        for (const QVariantList& values : record.valueLists) {
            // Behind the project and the panel.
            if (values.value(2) != owner)
                continue;
            const qint64 number = values.value(3).toLongLong();
            if (lowest < 0 || number < lowest)
                lowest = number;
        }
    }
    return lowest;
}

void StorageMedium::adjustQueued(StorageSchema::Statement statement, const std::function<bool(QVariantList&)>& adjust)
{
    std::unique_lock<std::mutex> lock(mutex);
    drained.wait(lock, [this] { return !writing; });
    for (auto it = queue.begin(); it != queue.end();) {
        if (it->statement == statement) {
            QList<QVariantList> kept;
            for (const QVariantList& values : qAsConst(it->valueLists)) {
                QVariantList own = values.mid(2);
                if (adjust(own))
                    kept.append(values.mid(0, 2) + own);
            }
            it->valueLists = kept;
            if (kept.isEmpty()) {
                it = queue.erase(it);
                continue;
            }
        }
        ++it;
    }
}

void StorageMedium::appendToFile(const QString& filePath, const QByteArray& header, const QByteArray& lines)
{
    Record record;
    record.filePath = filePath;
    record.header = header;
    record.lines = lines;
    enqueue(std::move(record));
}

void StorageMedium::enqueue(Record&& record)
{
    std::vector<Record> records;
    records.push_back(std::move(record));
    enqueue(std::move(records));
}

void StorageMedium::enqueue(std::vector<Record>&& records)
{
    bool warnDropped = false;
    {
        std::lock_guard<std::mutex> lock(mutex);
        if (!running || stopping)
            return;
        const qint64 now = QDateTime::currentMSecsSinceEpoch();
        for (Record& record : records) {
            if (isSql(record.statement) && !databaseWanted)
                continue;
            record.queuedAt = now;
            record.order = queuedRows++;
            queue.push_back(std::move(record));
            warnDropped = dropBeyondBound() || warnDropped;
        }
    }
    if (warnDropped)
        warnDropping();
    wake.notify_one();
}

// Under the lock: drops the oldest rows beyond the queue's bound; true when these are the first
// dropped since the last report, which the operator is to be told of.
bool StorageMedium::dropBeyondBound()
{
    bool first = false;
    while (queue.size() > size_t(qMax(1, settings.maximumQueuedRows))) {
        first = first || droppedUnreported == 0;
        dropOldest();
    }
    return first;
}

void StorageMedium::warnDropping() const
{
    qCWarning(storage).noquote() << QStringLiteral("%1: %2 rows are waiting to be written: from now on the oldest "
                                                   "rows are dropped")
                                            .arg(name())
                                            .arg(settings.maximumQueuedRows);
}

// Under the lock: the oldest row (or the file lines queued together) goes, counted with its
// time.
void StorageMedium::dropOldest()
{
    const Record& oldest = queue.front();
    const qint64 time = oldest.queuedAt;
    if (!isSql(oldest.statement)) {
        ++droppedFileRecordsUnreported;
        droppedLinesUnreported += qMax(1, oldest.lines.count('\n'));
    }
    queue.pop_front();
    ++dropped;
    if (droppedUnreported++ == 0)
        droppedFrom = time;
    droppedTo = time;
}

// Says how many rows were dropped since the last report, and from when to when.
void StorageMedium::reportDropped()
{
    qint64 records = 0;
    qint64 fileRecords = 0;
    qint64 lines = 0;
    qint64 from = 0;
    qint64 to = 0;
    {
        std::lock_guard<std::mutex> lock(mutex);
        std::swap(records, droppedUnreported);
        std::swap(fileRecords, droppedFileRecordsUnreported);
        std::swap(lines, droppedLinesUnreported);
        from = droppedFrom;
        to = droppedTo;
    }
    if (records == 0)
        return;
    // Database rows and the CSV lines of the same logged rows are told apart, so that a row
    // logged to both is not counted twice.
    const qint64 rows = records - fileRecords;
    QStringList lost;
    if (rows > 0)
        lost << QStringLiteral("%1 rows").arg(rows);
    if (lines > 0)
        lost << QStringLiteral("%1 file lines").arg(lines);
    // In UTC: the writer thread does not read the time zone.
    const auto time = [](qint64 msecs) { return QDateTime::fromMSecsSinceEpoch(msecs, Qt::UTC).toString(Qt::ISODateWithMs); };
    qCWarning(storage).noquote() << QStringLiteral("%1: %2 were lost, queued from %3 to %4")
                                            .arg(name(), lost.join(QStringLiteral(" and ")), time(from), time(to));
}

QList<QVariantList> StorageMedium::select(StorageSchema::Statement statement, const QVariantList& values)
{
    QList<QVariantList> rows;
    QString error;
    if (!selectEach(statement, values, [&rows](const QVariantList& row) { rows.append(row); }, ThisPanel, &error)
        && reader)
        qCWarning(storage).noquote() << name() + QStringLiteral(": cannot read the history: ") + error;
    return rows;
}

QString StorageMedium::historyProblem() const
{
    if (reader)
        return QString();
    const QString text = stateText();
    if (!text.isEmpty())
        return text;
    if (location.dialect == StorageSchema::SQLite && (folder.isEmpty() || !QFileInfo(folder).isDir()))
        return QStringLiteral("%1 is missing: %2").arg(name(), folder);
    return QStringLiteral("%1 has no database").arg(name());
}

bool StorageMedium::selectEach(StorageSchema::Statement statement, const QVariantList& values,
                               const std::function<void(const QVariantList&)>& take, Scope scope, QString* error)
{
    if (!reader) {
        if (error)
            *error = historyProblem();
        return false;
    }
    const QVariantList bound = scope == ThisPanel ? keyed(values) : QVariantList { settings.projectUuid } + values;
    return reader->selectEach(statement, bound, take, error);
}

bool StorageMedium::flush()
{
    readAwaitedHistory();
    std::unique_lock<std::mutex> lock(mutex);
    if (!running)
        return queue.empty();
    // A flush wants the writer now, not after the batching delay or the retry interval.
    ++flushRequests;
    wake.notify_all();
    const quint64 attemptsBefore = attempts;
    // Rows held for a history not read yet are not written by waiting here.
    drained.wait(lock, [&] {
        return !running || (queue.empty() && !writing)
                || ((currentState != Ready || (databaseWanted && !historyRead)) && attempts > attemptsBefore);
    });
    return queue.empty() && !writing && currentState == Ready;
}

void StorageMedium::run()
{
    StorageDatabase database(location, QStringLiteral("orvan-storage-%1-writer-%2").arg(int(mediumType)).arg(quintptr(this)),
                             settings.panelId);
    std::unique_lock<std::mutex> lock(mutex);
    while (true) {
        // A database not opened yet is tried at the retry interval, queue or not: its history
        // (retained values) is to be read back as soon as it can be.
        const auto awaited = [&] { return databaseWanted && !historyRead && !availableSignalled; };
        if (awaited()) {
            lock.unlock();
            tryDatabase(database);
            lock.lock();
        }
        const auto due = [&] { return stopping || !queue.empty(); };
        if (awaited())
            wake.wait_for(lock, RetryInterval, due);
        else
            wake.wait(lock, [&] { return due() || awaited(); });
        if (queue.empty() && stopping)
            break;
        if (queue.empty())
            continue;
        // What arrives during the interval goes into the same transaction.
        wake.wait_for(lock, std::chrono::milliseconds(settings.flushIntervalMs),
                      [&] { return stopping || flushRequests != flushRequestsSeen || queue.size() >= BatchSize; });
        flushRequestsSeen = flushRequests;
        std::deque<Record> batch;
        batch.swap(queue);
        writing = true;
        lock.unlock();
        writeBatch(batch, database);
        lock.lock();
        writing = false;
        ++attempts;
        const bool failed = !batch.empty();
        // What failed goes back in front of what came meanwhile, in the order it came (database
        // rows and file lines were written apart); beyond the bound the oldest go.
        std::stable_sort(batch.begin(), batch.end(),
                         [](const Record& a, const Record& b) { return a.order < b.order; });
        while (!batch.empty()) {
            queue.push_front(std::move(batch.back()));
            batch.pop_back();
        }
        if (dropBeyondBound()) {
            lock.unlock();
            warnDropping();
            lock.lock();
        }
        drained.notify_all();
        if (failed) {
            if (stopping) {
                while (!queue.empty())
                    dropOldest();
                lock.unlock();
                reportDropped();
                lock.lock();
                break;
            }
            wake.wait_for(lock, RetryInterval, [&] { return stopping || flushRequests != flushRequestsSeen; });
        }
    }
    drained.notify_all();
    lock.unlock();
    database.close();
}

void StorageMedium::writeBatch(std::deque<Record>& batch, StorageDatabase& database)
{
    std::deque<Record> sql;
    QStringList paths;
    QHash<QString, std::vector<Record>> files;
    for (Record& record : batch) {
        if (isSql(record.statement)) {
            sql.push_back(std::move(record));
            continue;
        }
        // Lines for one file go out in one write, in the order they came; each stays a row of
        // its own, to be queued, counted and dropped as one, if the write fails.
        std::vector<Record>& rows = files[record.filePath];
        if (rows.empty())
            paths.append(record.filePath);
        rows.push_back(std::move(record));
    }
    batch.clear();
    bool ok = true;
    bool held = false;
    {
        std::lock_guard<std::mutex> lock(mutex);
        held = !historyRead;
    }
    if (held && !sql.empty()) {
        // Nothing goes over a history that was not read back yet.
        ok = false;
        batch = std::move(sql);
    } else if (!sql.empty() && !writeSql(sql, database)) {
        ok = false;
        std::lock_guard<std::mutex> lock(mutex);
        // The transaction was rolled back: all of it is tried again, unless the database is
        // given up.
        if (databaseWanted) {
            batch = std::move(sql);
        } else {
            for (const Record& record : sql)
                dropped += record.valueLists.isEmpty() ? 0 : 1;
        }
    }
    for (const QString& path : qAsConst(paths)) {
        std::vector<Record> rows = files.take(path);
        Record joined = rows.front();
        for (size_t i = 1; i < rows.size(); ++i)
            joined.lines.append(rows[i].lines);
        if (writeFile(joined))
            continue;
        ok = false;
        for (Record& row : rows)
            batch.push_back(std::move(row));
    }
    if (!paths.isEmpty())
        pruneCsvFiles();
    if (ok) {
        setState(Ready, QString());
        reportDropped();
    }
}

bool StorageMedium::writeSql(const std::deque<Record>& sql, StorageDatabase& database)
{
    if (location.dialect == StorageSchema::SQLite && !checkFolder())
        return false;
    if (database.isOpen() && location.dialect == StorageSchema::SQLite && fileIdentity() != openedIdentity) {
        // Another stick in the slot, or another file put in the database's place: the writes
        // go to what is there now, checked as at a start.
        database.close();
        {
            std::lock_guard<std::mutex> lock(mutex);
            databaseChecked = false;
        }
        qCWarning(storage).noquote() << QStringLiteral("%1: %2 is not the file that was opened (the medium or the file "
                                                       "was replaced): it is opened again")
                                                .arg(name(), location.description());
        replacementPending = true;
    }
    if (!ensureDatabase(database))
        return false;
    if (replacementPending) {
        holdForReplacedHistory();
        return false;
    }
    QString error;
    bool ok = database.beginTransaction();
    if (!ok)
        error = database.lastError();
    for (auto it = sql.cbegin(); ok && it != sql.cend(); ++it) {
        for (auto values = it->valueLists.cbegin(); ok && values != it->valueLists.cend(); ++values)
            ok = database.execute(it->statement, *values, &error);
    }
    if (ok && !database.commit()) {
        ok = false;
        error = database.lastError();
    }
    if (!ok) {
        database.rollback();
        // A lost server connection is opened again on the next try.
        if (location.dialect == StorageSchema::PostgreSQL)
            database.close();
        if (StorageDatabase::blamesTheFile(error)) {
            // Writing on would not help; the next start puts the file aside and begins anew.
            database.markDamaged();
            database.close();
            {
                std::lock_guard<std::mutex> lock(mutex);
                databaseWanted = false;
            }
            setState(DatabaseFailed, QStringLiteral("%1: %2 is damaged (%3): no history is written until the "
                                                    "next start, which moves it aside")
                                             .arg(name(), location.description(), error));
            return false;
        }
        const bool full = error.contains(QLatin1String("full"), Qt::CaseInsensitive);
        setState(full ? Full : Unwritable,
                 QStringLiteral("%1: writing stopped: %2").arg(name(), error));
        return false;
    }
    std::lock_guard<std::mutex> lock(mutex);
    for (const Record& record : sql)
        committed += record.valueLists.size();
    return true;
}

bool StorageMedium::writeFile(const Record& record)
{
    if (!checkFolder())
        return false;
    QDir().mkpath(QFileInfo(record.filePath).absolutePath());
    QFile file(record.filePath);
    const bool fresh = !file.exists() || file.size() == 0;
    // Unbuffered: the header and the lines reach the file in one write, so a program reading
    // it meanwhile sees whole rows.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered)) {
        setState(Unwritable, QStringLiteral("%1: cannot write %2: %3").arg(name(), record.filePath, file.errorString()));
        return false;
    }
    const QByteArray data = fresh ? record.header + record.lines : record.lines;
    const qint64 before = file.size();
    if (file.write(data) != data.size()) {
        const QString error = file.errorString();
        // A short write leaves part of a row: cut the file back to where it was.
        file.resize(before);
        setState(Full, QStringLiteral("%1: cannot write %2: %3").arg(name(), record.filePath, error));
        return false;
    }
    return true;
}

// At most once a minute: the CSV files beyond their age or total size go, oldest first. A
// file written in the last minute stays (a model's current file).
void StorageMedium::pruneCsvFiles()
{
    if (settings.csvKeepDays <= 0 && settings.csvKeepBytes <= 0)
        return;
    // Times in milliseconds since the epoch, from stat: a local time here would read the time
    // zone on this thread while the GUI thread does.
    constexpr qint64 Minute = 60 * 1000;
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    if (lastPrune > 0 && now - lastPrune < Minute)
        return;
    lastPrune = now;
    struct File
    {
        QString path;
        qint64 size;
        qint64 modified;
    };
    std::vector<File> files;
    const QDir csv(QDir(folder).filePath(QStringLiteral("csv")));
    for (const QString& name : csv.entryList({ QStringLiteral("*.csv") }, QDir::Files)) {
        struct stat status = {};
        const QString path = csv.filePath(name);
        if (::stat(QFile::encodeName(path).constData(), &status) == 0)
            files.push_back({ path, qint64(status.st_size), qint64(status.st_mtime) * 1000 });
    }
    std::sort(files.begin(), files.end(), [](const File& a, const File& b) { return a.modified < b.modified; });
    qint64 total = 0;
    for (const File& file : files)
        total += file.size;
    const qint64 expired = now - qint64(settings.csvKeepDays) * 24 * 60 * Minute;
    int removed = 0;
    for (const File& file : files) {
        const bool old = settings.csvKeepDays > 0 && file.modified < expired;
        const bool over = settings.csvKeepBytes > 0 && total > settings.csvKeepBytes;
        if ((!old && !over) || now - file.modified < Minute)
            break;
        if (QFile::remove(file.path)) {
            total -= file.size;
            ++removed;
        }
    }
    if (removed > 0)
        qCInfo(storage).noquote() << QStringLiteral("%1: %2 old CSV files deleted").arg(name()).arg(removed);
}

bool StorageMedium::ensureDatabase(StorageDatabase& database)
{
    if (database.isOpen())
        return true;
    QString error;
    QString notice;
    bool checked = false;
    {
        std::lock_guard<std::mutex> lock(mutex);
        checked = databaseChecked;
    }
    // The reader checked the database; one made later (a stick plugged in) is checked here.
    const bool opened = checked ? database.open(&error) : database.openChecked(&notice, &error);
    if (!notice.isEmpty())
        qCWarning(storage).noquote() << name() + QStringLiteral(": ") + notice;
    if (!opened) {
        setState(DatabaseFailed, QStringLiteral("%1: cannot open %2: %3").arg(name(), location.description(), error));
        return false;
    }
    openedIdentity = fileIdentity();
    std::lock_guard<std::mutex> lock(mutex);
    databaseChecked = true;
    return true;
}

// The device and inode of the medium's folder and of its database file.
QList<quint64> StorageMedium::fileIdentity() const
{
    QList<quint64> identity;
    for (const QString& path : { folder, location.filePath }) {
        struct stat status = {};
        if (::stat(QFile::encodeName(path).constData(), &status) == 0)
            identity << quint64(status.st_dev) << quint64(status.st_ino);
        else
            identity << 0 << 0;
    }
    return identity;
}

void StorageMedium::holdForReplacedHistory()
{
    replacementPending = false;
    {
        std::lock_guard<std::mutex> lock(mutex);
        historyRead = false;
        availableSignalled = true;
    }
    emit databaseReplaced(QPrivateSignal());
}

void StorageMedium::tryDatabase(StorageDatabase& database)
{
    if (location.dialect == StorageSchema::SQLite && !checkFolder())
        return;
    if (!ensureDatabase(database))
        return;
    {
        std::lock_guard<std::mutex> lock(mutex);
        availableSignalled = true;
    }
    // The reading thread reads the history back, then lets the rows through.
    emit databaseAvailable(QPrivateSignal());
}

bool StorageMedium::checkFolder()
{
    const QFileInfo info(folder);
    if (folder.isEmpty() || !info.isDir()) {
        setState(Missing, QStringLiteral("%1 is missing: %2").arg(name(), folder));
        return false;
    }
    QStorageInfo volume(folder);
    if (volume.isReadOnly() || ::access(QFile::encodeName(folder).constData(), W_OK) != 0) {
        setState(Unwritable, QStringLiteral("%1 is read-only: %2").arg(name(), folder));
        return false;
    }
    const qint64 free = volume.isValid() ? volume.bytesAvailable() : -1;
    qint64 minimum = 0;
    {
        std::lock_guard<std::mutex> lock(mutex);
        available = free;
        minimum = minimumFree;
    }
    if (free >= 0 && free < minimum) {
        setState(Full, QStringLiteral("%1 is full (%2 bytes free): writing stopped until space returns")
                               .arg(name())
                               .arg(free));
        return false;
    }
    return true;
}

void StorageMedium::setState(State state, const QString& message)
{
    State before;
    {
        std::lock_guard<std::mutex> lock(mutex);
        before = currentState;
        if (before == state)
            return;
        currentState = state;
        currentMessage = message;
    }
    if (state == Ready)
        qCInfo(storage).noquote() << name() + QStringLiteral(": writing resumed");
    else
        qCWarning(storage).noquote() << message;
    emit stateChanged(state, message);
}

void StorageMedium::setMinimumFreeBytes(qint64 bytes)
{
    std::lock_guard<std::mutex> lock(mutex);
    minimumFree = bytes;
}

StorageMedium::State StorageMedium::state() const
{
    std::lock_guard<std::mutex> lock(mutex);
    return currentState;
}

QString StorageMedium::stateText() const
{
    std::lock_guard<std::mutex> lock(mutex);
    return currentMessage;
}

qint64 StorageMedium::bytesAvailable() const
{
    std::lock_guard<std::mutex> lock(mutex);
    return available;
}

qint64 StorageMedium::droppedRows() const
{
    std::lock_guard<std::mutex> lock(mutex);
    return dropped;
}

qint64 StorageMedium::committedWrites() const
{
    std::lock_guard<std::mutex> lock(mutex);
    return committed;
}

} // namespace orvan
