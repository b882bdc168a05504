#include "storage/StorageMedium.h"

#include "logging/RuntimeLogging.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStorageInfo>

#include <chrono>

namespace orvan {

namespace {

// Queued writes beyond this are dropped, oldest first, so a medium that stays away cannot
// take all the memory.
constexpr size_t MaximumQueuedWrites = 200000;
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
    } else {
        QString error;
        if (!StorageLocation::fromUrl(settings.databaseUrl, &location, &error))
            location.databaseName.clear();
    }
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
    if (!sqlite && location.databaseName.isEmpty()) {
        setState(DatabaseFailed, QStringLiteral("%1: no history is kept: the database URL is not usable").arg(name()));
    } else if (sqlite && (folder.isEmpty() || !QFileInfo(folder).isDir())) {
        // A stick that is not plugged in yet: the writer makes its database when it appears.
        wanted = !folder.isEmpty();
    } else {
        auto database = std::make_unique<StorageDatabase>(
                location, QStringLiteral("orvan-storage-%1-reader-%2").arg(int(mediumType)).arg(quintptr(this)));
        QString notice;
        QString error;
        if (database->openChecked(&notice, &error)) {
            reader = std::move(database);
            wanted = true;
            if (!notice.isEmpty())
                qCWarning(storage).noquote() << name() + QStringLiteral(": ") + notice;
        } else {
            // A server that is down comes back; a file that cannot be used does not.
            wanted = !sqlite;
            setState(DatabaseFailed, QStringLiteral("%1: no history is kept in %2: %3")
                                             .arg(name(), location.description(), error));
        }
    }
    // Writes of history are taken from now on; the reader's check is done, so the writer
    // never checks the same file at the same time.
    std::lock_guard<std::mutex> lock(mutex);
    databaseWanted = wanted;
}

void StorageMedium::close()
{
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

void StorageMedium::writeAll(StorageSchema::Statement statement, const QList<QVariantList>& valueLists)
{
    std::vector<Record> records(size_t(valueLists.size()));
    for (int i = 0; i < valueLists.size(); ++i) {
        Record& record = records[size_t(i)];
        record.statement = statement;
        record.values.reserve(valueLists.at(i).size() + 1);
        record.values.append(settings.projectUuid);
        record.values.append(valueLists.at(i));
    }
    enqueue(std::move(records));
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
        for (Record& record : records) {
            if (isSql(record.statement) && !databaseWanted)
                continue;
            queue.push_back(std::move(record));
            if (queue.size() > MaximumQueuedWrites) {
                queue.pop_front();
                warnDropped = dropped++ == 0 || warnDropped;
            }
        }
    }
    if (warnDropped)
        qCWarning(storage).noquote() << name() + QStringLiteral(": too many writes are waiting; the oldest are dropped");
    wake.notify_one();
}

QList<QVariantList> StorageMedium::select(StorageSchema::Statement statement, const QVariantList& values)
{
    if (!reader)
        return {};
    QString error;
    const QList<QVariantList> rows = reader->select(statement, QVariantList { settings.projectUuid } + values, &error);
    if (!error.isEmpty())
        qCWarning(storage).noquote() << name() + QStringLiteral(": cannot read the history: ") + error;
    return rows;
}

bool StorageMedium::flush()
{
    std::unique_lock<std::mutex> lock(mutex);
    if (!running)
        return queue.empty();
    // A flush wants the writer now, not after the batching delay or the retry interval.
    ++flushRequests;
    wake.notify_all();
    const quint64 attemptsBefore = attempts;
    drained.wait(lock, [&] {
        return !running || (queue.empty() && !writing) || (currentState != Ready && attempts > attemptsBefore);
    });
    return queue.empty() && !writing && currentState == Ready;
}

void StorageMedium::run()
{
    StorageDatabase database(location, QStringLiteral("orvan-storage-%1-writer-%2").arg(int(mediumType)).arg(quintptr(this)));
    std::unique_lock<std::mutex> lock(mutex);
    while (true) {
        wake.wait(lock, [&] { return stopping || !queue.empty(); });
        if (queue.empty() && stopping)
            break;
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
        // What failed goes back in front of what came meanwhile, within the bound.
        while (!batch.empty() && queue.size() < MaximumQueuedWrites) {
            queue.push_front(std::move(batch.back()));
            batch.pop_back();
        }
        dropped += qint64(batch.size());
        drained.notify_all();
        if (failed) {
            if (stopping) {
                dropped += qint64(queue.size());
                queue.clear();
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
    QHash<QString, Record> files;
    for (Record& record : batch) {
        if (isSql(record.statement)) {
            sql.push_back(std::move(record));
            continue;
        }
        // Lines for one file go out in one write, in the order they came.
        auto it = files.find(record.filePath);
        if (it == files.end()) {
            paths.append(record.filePath);
            files.insert(record.filePath, std::move(record));
        } else {
            it->lines.append(record.lines);
        }
    }
    batch.clear();
    bool ok = true;
    if (!sql.empty() && !writeSql(sql, database)) {
        ok = false;
        std::lock_guard<std::mutex> lock(mutex);
        // The transaction was rolled back: all of it is tried again, unless the database is
        // given up.
        if (databaseWanted)
            batch = std::move(sql);
        else
            dropped += qint64(sql.size());
    }
    for (const QString& path : qAsConst(paths)) {
        if (writeFile(files.value(path)))
            continue;
        ok = false;
        batch.push_back(files.take(path));
    }
    if (ok)
        setState(Ready, QString());
}

bool StorageMedium::writeSql(const std::deque<Record>& sql, StorageDatabase& database)
{
    if (location.dialect == StorageSchema::SQLite && !checkFolder())
        return false;
    if (!ensureDatabase(database))
        return false;
    QString error;
    bool ok = database.beginTransaction();
    if (!ok)
        error = database.lastError();
    for (auto it = sql.cbegin(); ok && it != sql.cend(); ++it)
        ok = database.execute(it->statement, it->values, &error);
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
    committed += qint64(sql.size());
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

bool StorageMedium::ensureDatabase(StorageDatabase& database)
{
    if (database.isOpen())
        return true;
    QString error;
    QString notice;
    // The reader checked the database; one made later (a stick plugged in) is checked here.
    const bool opened = hasDatabase() ? database.open(&error) : database.openChecked(&notice, &error);
    if (!notice.isEmpty())
        qCWarning(storage).noquote() << name() + QStringLiteral(": ") + notice;
    if (!opened)
        setState(DatabaseFailed, QStringLiteral("%1: cannot open %2: %3").arg(name(), location.description(), error));
    return opened;
}

bool StorageMedium::checkFolder()
{
    const QFileInfo info(folder);
    if (folder.isEmpty() || !info.isDir()) {
        setState(Missing, QStringLiteral("%1 is missing: %2").arg(name(), folder));
        return false;
    }
    QStorageInfo volume(folder);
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

qint64 StorageMedium::droppedWrites() const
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
