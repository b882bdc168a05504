#pragma once

#include "storage/PersistentDataHandler.h"
#include "storage/StorageMedium.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QMetaType>
#include <QMutex>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QTimer>
#include <QVariant>

#include <functional>
#include <memory>

namespace orvan {

class DataLoggerCsvFile;
class DataLoggerTagFormat;
class DataLoggerTagModel;

// One sample of a model: when it was taken and the value of each tag, in column order.
struct DataLoggerRow
{
    QDateTime time;
    QVariantList values;
    // The sample's number in the model, counted on across restarts; blocks are numbered by it.
    qint64 sample = -1;
};

// A data logger model: samples its tags into rows, periodically or on a rising edge of its
// trigger tag, and keeps at most blockCount blocks of blockSize rows (the oldest block goes
// first). Tag values arrive through the "datalogger" subscriptions from any thread. Once
// storage is attached, every sample is also written to the model's medium (where the same
// block limit holds) and, with CSV output on, to the CSV file of its log mode.
class DataLoggerModel : public QObject
{
    Q_OBJECT
public:
    enum CSVStorageType {
        UnknownCSVStorage = -1,
        CSVInternalMemory = 0,
        CSVUSB = 1,
        CSVSD = 2
    };
    Q_ENUM(CSVStorageType)

    enum CSVLogMode {
        NoCSVLogMode = -1,
        CSVFilePerDay = 0,
        CSVFilePerMonth = 1,
        CSVFilePerStartup = 2
    };
    Q_ENUM(CSVLogMode)

    enum LogMode {
        NoLogMode = -1,
        PeriodicLog = 0,
        TriggeredLog = 1
    };
    Q_ENUM(LogMode)

    DataLoggerModel(const QString& name, PersistentDataHandler::StorageType storageType,
                    QObject* parent = nullptr);
    ~DataLoggerModel() override;

    QString getName() const { return name; }
    PersistentDataHandler::StorageType getStorageType() const { return storageType; }

    void setBlockCount(int count);
    int getBlockCount() const { return blockCount; }
    void setBlockSize(int size);
    int getBlockSize() const { return blockSize; }
    // Sampling period in milliseconds; periodic logging runs while it is positive.
    void setPeriod(int milliseconds);
    int getPeriod() const { return period; }

    void setLogAsCSV(bool on) { logAsCSV = on; }
    bool getLogAsCSV() const { return logAsCSV; }
    void setCSVStorageType(CSVStorageType type) { csvStorageType = type; }
    CSVStorageType getCSVStorageType() const { return csvStorageType; }
    void setCSVLogMode(CSVLogMode mode) { csvLogMode = mode; }
    CSVLogMode getCSVLogMode() const { return csvLogMode; }
    void setLogMode(LogMode mode);
    LogMode getLogMode() const { return logMode; }

    void addTagname(const QString& tagName);
    QStringList getTagnames() const;
    void addTagValueDisplayFormat(const QString& tagName, int decimals, bool hex, QMetaType::Type type);
    QHash<QString, DataLoggerTagFormat*> getTagDisplayFormats() const { return tagDisplayFormats; }
    // Takes the tag models over.
    void addTags(const QList<DataLoggerTagModel*>& tags);
    QList<DataLoggerTagModel*> getTags() const { return tags; }

    // Thread-safe: the latest value of a logged tag, used by the next sample.
    void setTagValue(const QString& tagName, const QVariant& value);
    QVariant getTagValue(const QString& tagName) const;
    // Thread-safe: the trigger tag's value; a change from false to true samples a row when the
    // model logs on trigger. The first value only sets the state.
    void setTriggerValue(const QVariant& value);

    bool isSampling() const { return timer.isActive(); }
    QList<DataLoggerRow> getRows() const;
    int getRowCount() const;

    // The clock samples are stamped with (the system clock unless set).
    void setClock(const std::function<QDateTime()>& clock);
    // Reads back the rows an earlier run kept, within the block limit, and from now on writes
    // every sample to the model's medium and, with CSV output on, to the CSV medium. Called
    // once the load has finished (StorageWatcher::initializing).
    void attachStorage();
    bool isStoring() const;
    // The CSV file a sample taken now goes to; empty without CSV output.
    QString getCSVFilePath() const;
    // The stored rows taken from..to (both included), oldest first.
    QList<DataLoggerRow> readStoredRows(const QDateTime& from, const QDateTime& to) const;
    // Hands the stored rows taken from..to to take as they are read, without holding them:
    // this panel's, or every panel's one panel after the other. False, with the reason, when
    // the history cannot be read.
    bool forEachStoredRow(const QDateTime& from, const QDateTime& to, StorageMedium::Scope scope,
                          const std::function<void(const QString& panel, const DataLoggerRow& row)>& take,
                          QString* error = nullptr) const;
    // The display name of each column, for headers.
    QStringList getDisplayNames() const;

public slots:
    // Takes one row of the current values now.
    void sample();
    void clearRows();

signals:
    void rowsChanged();

private:
    void updateTimer();
    // The first sample kept once the sample given is taken: the blocks before the newest
    // blockCount ones are dropped.
    qint64 firstKeptSample(qint64 sample) const;
    void storeRow(const DataLoggerRow& row, qint64 firstKept);
    QList<DataLoggerRow> rowsFromRecords(const QList<QVariantList>& records) const;
    void attachCSV();
    // The stored rows go in front of the rows numbered from unstoredFrom on, which are not in
    // the database yet; the rows before those are the database's, shown as it has them.
    void readHistory(qint64 unstoredFrom = 0);
    void catchUpCsv();
    void readLateHistory();

    QString name;
    PersistentDataHandler::StorageType storageType;
    int blockCount = 0;
    int blockSize = 0;
    int period = 0;
    bool logAsCSV = false;
    CSVStorageType csvStorageType = CSVInternalMemory;
    CSVLogMode csvLogMode = NoCSVLogMode;
    LogMode logMode = NoLogMode;

    QStringList tagNames;
    QHash<QString, DataLoggerTagFormat*> tagDisplayFormats;
    QList<DataLoggerTagModel*> tags;

    mutable QMutex mutex;
    QHash<QString, QVariant> currentValues;
    QList<DataLoggerRow> rows;
    bool triggerKnown = false;
    bool triggerState = false;
    qint64 nextSample = 0;

    std::function<QDateTime()> clock;
    QPointer<StorageMedium> medium;
    QPointer<StorageMedium> csvMedium;
    std::unique_ptr<DataLoggerCsvFile> csvFile;

    QTimer timer;
};

} // namespace orvan

Q_DECLARE_METATYPE(orvan::DataLoggerRow)
