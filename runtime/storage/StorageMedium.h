#pragma once

#include "datalogger/PersistentDataHandler.h"
#include "storage/StorageDatabase.h"
#include "storage/StorageSettings.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>
#include <QVariantList>

#include <condition_variable>
#include <deque>
#include <vector>
#include <memory>
#include <mutex>
#include <thread>

namespace orvan {

// One storage medium (internal memory, USB stick or SD card): its folder, its database and
// the writer thread that does all its disk work. Writes are queued from any thread and
// committed in batches, one transaction each, so no caller waits on the disk. A missing,
// read-only or full medium stops the writing with one warning; queued writes are kept (up to
// a bound, the oldest go first) and written when the medium is back.
class StorageMedium : public QObject
{
    Q_OBJECT

public:
    enum State { Ready, Missing, Unwritable, Full, DatabaseFailed };
    Q_ENUM(State)

    StorageMedium(PersistentDataHandler::StorageType type, const StorageSettings& settings,
                  QObject* parent = nullptr);
    ~StorageMedium() override;

    // Starts the writer: files can be appended from now on.
    void open();
    // Opens (checks, makes) the database for the calling thread's reads; history is written
    // from then on. Called once, on the thread that reads the history back (the GUI thread,
    // during the load). A medium that only takes files never gets a database.
    void openDatabase();
    // Writes what is queued and ends the writer; the medium takes no writes afterwards.
    void close();

    PersistentDataHandler::StorageType type() const { return mediumType; }
    QString name() const;
    QString directory() const { return folder; }
    // Whether the history of this medium can be read back (its database opened).
    bool hasDatabase() const;
    QString databaseDescription() const { return location.description(); }

    // Thread-safe. The project's UUID is put in front of the values.
    void write(StorageSchema::Statement statement, const QVariantList& values);
    // One write per value list, queued together: they land in the same transaction, so a
    // crash never keeps part of them (the values of one logged row).
    void writeAll(StorageSchema::Statement statement, const QList<QVariantList>& valueLists);
    // Thread-safe. Appends whole lines to a file of the medium in one write; the header goes
    // first when the file is new or empty.
    void appendToFile(const QString& filePath, const QByteArray& header, const QByteArray& lines);
    // Reads on the thread that called open(). The project's UUID is put in front of the values.
    QList<QVariantList> select(StorageSchema::Statement statement, const QVariantList& values);

    // Waits until everything queued so far is written or the medium failed; true when written.
    bool flush();

    // Below this much free space the medium counts as full (the settings give the first value).
    void setMinimumFreeBytes(qint64 bytes);

    State state() const;
    QString stateText() const;
    qint64 bytesAvailable() const;
    qint64 droppedWrites() const;
    qint64 committedWrites() const;

signals:
    // Emitted from the writer thread when the state changes.
    void stateChanged(orvan::StorageMedium::State state, const QString& message);

private:
    struct Record
    {
        StorageSchema::Statement statement = StorageSchema::StatementCount;
        QVariantList values;
        QString filePath;
        QByteArray header;
        QByteArray lines;
    };

    void enqueue(Record&& record);
    void enqueue(std::vector<Record>&& records);
    void run();
    // Writes the batch; what could not be written is left in it.
    void writeBatch(std::deque<Record>& batch, StorageDatabase& database);
    bool writeSql(const std::deque<Record>& sql, StorageDatabase& database);
    bool writeFile(const Record& record);
    bool ensureDatabase(StorageDatabase& database);
    // Whether the folder is there and has room; otherwise sets the state.
    bool checkFolder();
    // Warns once when the medium starts to fail and says when it works again.
    void setState(State state, const QString& message);

    const PersistentDataHandler::StorageType mediumType;
    const StorageSettings settings;
    const QString folder;
    StorageLocation location;
    std::unique_ptr<StorageDatabase> reader;

    mutable std::mutex mutex;
    std::condition_variable wake;
    std::condition_variable drained;
    std::deque<Record> queue;
    bool writing = false;
    bool stopping = false;
    bool running = false;
    State currentState = Ready;
    QString currentMessage;
    bool databaseWanted = false;
    bool databaseOpened = false;
    qint64 available = -1;
    qint64 minimumFree = 0;
    qint64 dropped = 0;
    qint64 committed = 0;
    // flush() asks for an attempt now; the writer answers every request it saw with one.
    quint64 flushRequests = 0;
    quint64 flushRequestsSeen = 0;
    quint64 attempts = 0;
    std::thread writer;
};

} // namespace orvan
