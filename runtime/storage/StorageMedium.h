#pragma once

#include "storage/PersistentDataHandler.h"
#include "storage/StorageDatabase.h"
#include "storage/StorageSettings.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>
#include <QVariantList>

#include <condition_variable>
#include <deque>
#include <functional>
#include <initializer_list>
#include <vector>
#include <memory>
#include <mutex>
#include <thread>

namespace orvan {

// One storage medium (internal memory, USB stick or SD card): its folder, its database and
// the writer thread that does all its disk work. Writes are queued from any thread and
// committed in batches, one transaction each, so no caller waits on the disk. A missing,
// read-only or full medium stops the writing with one warning; queued rows are kept (up to
// a bound in rows, the oldest whole rows go first, counted) and written when the medium is
// back. A database that cannot be opened at the start (locked, a server that is down, a stick
// not plugged in) is tried again in the background; until its stored history has been read
// back (historyOpened()), nothing is written over it.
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
    // during the load). A medium that only takes files never gets a database. When it cannot
    // be opened now, the writer tries again and historyOpened() follows once it could.
    void openDatabase();
    // Writes what is queued and ends the writer; the medium takes no writes afterwards.
    void close();

    PersistentDataHandler::StorageType type() const { return mediumType; }
    QString name() const;
    QString directory() const { return folder; }
    // Whether the history of this medium can be read back (its database opened).
    bool hasDatabase() const;
    QString databaseDescription() const { return location.description(); }
    // Why the history cannot be read (empty when it can): the database's failure, or a
    // missing medium.
    QString historyProblem() const;

    // Thread-safe. The project's UUID and the panel's id are put in front of the values.
    void write(StorageSchema::Statement statement, const QVariantList& values);
    // One write per value list, queued together as one row: they land in the same
    // transaction, so a crash never keeps part of them, and a full queue drops all of them
    // or none (the values of one logged row).
    void writeAll(StorageSchema::Statement statement, const QList<QVariantList>& valueLists);
    // Thread-safe. Appends whole lines to a file of the medium in one write; the header goes
    // first when the file is new or empty.
    void appendToFile(const QString& filePath, const QByteArray& header, const QByteArray& lines);
    // Reads on the thread that called open(). The project's UUID and the panel's id are put in
    // front of the values.
    QList<QVariantList> select(StorageSchema::Statement statement, const QVariantList& values);
    enum Scope { ThisPanel, AllPanels };
    // Hands the result rows to take as they are read (AllPanels: only the project's UUID is
    // put in front). False, with the reason, when the history cannot be read.
    bool selectEach(StorageSchema::Statement statement, const QVariantList& values,
                    const std::function<void(const QVariantList&)>& take, Scope scope = ThisPanel,
                    QString* error = nullptr);
    // Thread-safe. Gives the queued, unwritten values of that statement (without the project
    // and panel in front) to adjust, which may change them; those it returns false for are
    // not written. For historyOpened(): what was queued before the history was read.
    void adjustQueued(StorageSchema::Statement statement, const std::function<bool(QVariantList&)>& adjust);
    // Adds offset to the number (second value), when it is from or more, of the queued writes
    // of these statements whose first value is owner: rows numbered before the stored numbers
    // were known.
    void renumberQueued(std::initializer_list<StorageSchema::Statement> statements, const QVariant& owner, qint64 offset,
                        qint64 from = 0);
    // For historyOpened(): the numbers from unstored on, not in the database, go on after
    // storedLast (-1: none stored). Renumbers owner's queued writes of the numbered statement
    // from unstored on and all of its queued pruning (a bound below which rows are deleted),
    // and returns the offset the owner adds to its own numbers from unstored on.
    qint64 continueNumbering(StorageSchema::Statement numbered, StorageSchema::Statement pruning, const QVariant& owner,
                             qint64 storedLast, qint64 unstored);
    // The lowest number (second value) among the queued writes of the statement whose first
    // value is owner; -1 when none is queued.
    qint64 lowestQueued(StorageSchema::Statement statement, const QVariant& owner);
    // During historyOpened(): whether the database replaced one whose history was read
    // already (another stick in the slot, or another file put in the database's place).
    bool historyReplaced() const { return replacedHistory; }

    // Waits until everything queued so far is written or the medium failed; true when written.
    bool flush();

    // Below this much free space the medium counts as full (the settings give the first value).
    void setMinimumFreeBytes(qint64 bytes);

    State state() const;
    QString stateText() const;
    qint64 bytesAvailable() const;
    // Rows (logged rows, single writes, file lines) the bounded queue dropped.
    qint64 droppedRows() const;
    qint64 committedWrites() const;

signals:
    // Emitted from the writer thread when the state changes.
    void stateChanged(orvan::StorageMedium::State state, const QString& message);
    // Emitted on the thread that opened the database when it opened after the start, or when
    // another database replaced it (historyReplaced()): read the history back now and adjust
    // what was queued; it is written once the signal returns.
    void historyOpened();
    // Emitted from the writer thread when the database it waited for can be opened.
    void databaseAvailable(QPrivateSignal);
    // Emitted from the writer thread when it opened a database that replaced the one it had.
    void databaseReplaced(QPrivateSignal);

private:
    struct Record
    {
        StorageSchema::Statement statement = StorageSchema::StatementCount;
        // One or more writes of the statement that belong together (one row).
        QList<QVariantList> valueLists;
        // When it was queued: a report of dropped rows says from when to when.
        qint64 queuedAt = 0;
        // Its place among all rows queued: what failed goes back in this order.
        quint64 order = 0;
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
    // The writer's attempt to open a database whose history was not read yet.
    void tryDatabase(StorageDatabase& database);
    // On the reading thread: opens the database the writer found usable (at a late start or
    // in place of the one it had), reads its history back, and lets the queued rows through.
    void readBackHistory();
    void readAwaitedHistory();
    // Writer thread: a database opened in place of another waits for its history to be read.
    void holdForReplacedHistory();
    QString readerConnectionName() const;
    QList<quint64> fileIdentity() const;
    void dropOldest();
    bool dropBeyondBound();
    void warnDropping() const;
    void pruneCsvFiles();
    void reportDropped();
    QVariantList keyed(const QVariantList& values) const;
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
    // The database was checked (opened once) by the reader or the writer.
    bool databaseChecked = false;
    // Writes of history wait until its stored state was read back.
    bool historyRead = false;
    bool availableSignalled = false;
    QString locationError;
    qint64 available = -1;
    qint64 minimumFree = 0;
    qint64 dropped = 0;
    qint64 droppedUnreported = 0;
    // Of those, records of file lines, and how many lines they held.
    qint64 droppedFileRecordsUnreported = 0;
    qint64 droppedLinesUnreported = 0;
    qint64 lastPrune = 0;
    // Writer thread only: what fileIdentity() was when the writer opened its database.
    QList<quint64> openedIdentity;
    // Writer thread only: the file was replaced; its history is to be read once it opens.
    bool replacementPending = false;
    // Reading thread only: a history was read once; replacedHistory during historyOpened().
    bool historyEverRead = false;
    bool replacedHistory = false;
    qint64 droppedFrom = 0;
    qint64 droppedTo = 0;
    qint64 committed = 0;
    // flush() asks for an attempt now; the writer answers every request it saw with one.
    quint64 flushRequests = 0;
    quint64 flushRequestsSeen = 0;
    quint64 attempts = 0;
    quint64 queuedRows = 0;
    std::thread writer;
};

} // namespace orvan
