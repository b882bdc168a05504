/*
 * Samples the latest tag values into numbered rows, keeps them in memory as a ring of blocks, and
 * passes each row on to a database medium and a CSV file. A timer or a rising trigger leads to
 * sample(), which builds the row under the mutex and stores it after releasing it. Attaching
 * storage first reads the earlier rows back, then opens the CSV output and fills in what the file
 * lacks from the rows in memory. The sample number ties it together: it orders the rows, decides
 * which block leaves and separates stored rows from unstored ones. Tags and formats should be set
 * up before storage is attached.
 */
#include "DataLoggerModel.h"

#include "DataLoggerCsvFile.h"
#include "DataLoggerTagFormat.h"
#include "DataLoggerTagModel.h"
#include "logging/RuntimeLogging.h"
#include "storage/StorageMedium.h"
#include "storage/StorageWatcher.h"

#include <QDir>
#include <QMutexLocker>

namespace orvan {

namespace {

// Builds rows from value records in sample order (from column `first` on: sample, time, tag,
// number, text; the column before names the panel), handing each row on once it is whole.
class RowCollector
{
public:
    using Take = std::function<void(const QString& panel, const DataLoggerRow& row)>;

    // The formats are held by reference, so the hash passed in must outlive the collector.
    RowCollector(const QStringList& columns, const QHash<QString, DataLoggerTagFormat*>& formats, int first, Take take)
        : columns(columns)
        , formats(formats)
        , first(first)
        , take(std::move(take))
    {
        for (int i = 0; i < columns.size(); ++i)
            columnOf.insert(columns.at(i), i);
    }

    // Records of one sample must arrive one after another: a change of sample number or panel is
    // what completes the row before. The panel is compared too, since two panels can use the same
    // sample number.
    void add(const QVariantList& record)
    {
        const qint64 sample = record.at(first).toLongLong();
        const QString recordPanel = first > 0 ? record.at(first - 1).toString() : QString();
        if (sample != row.sample || recordPanel != panel) {
            finish();
            panel = recordPanel;
            row.sample = sample;
            row.time = QDateTime::fromMSecsSinceEpoch(record.at(first + 1).toLongLong());
            row.values = QVariantList();
            row.values.reserve(columns.size());
            // Every column starts out invalid, so a tag without a record leaves a gap and the
            // other values keep their places.
            for (int i = 0; i < columns.size(); ++i)
                row.values.append(QVariant());
        }
        // A record of a tag the model no longer logs has no column and is dropped.
        const int column = columnOf.value(record.at(first + 2).toString(), -1);
        if (column < 0)
            return;
        // storeRow() fills either the text or the number, so a text that is not null is the value;
        // otherwise the number is, and it may be null as well.
        QVariant value = !record.at(first + 4).isNull() ? record.at(first + 4) : record.at(first + 3);
        // Numbers were stored as doubles; this gives them back the type the tag's format names.
        const DataLoggerTagFormat* format = formats.value(columns.at(column));
        if (!value.isNull() && format && format->getType() != QMetaType::UnknownType)
            value.convert(format->getType());
        row.values[column] = value.isNull() ? QVariant() : value;
    }

    // Has to be called after the last record, as no further change of sample hands that row on.
    // The number -1 marks that no row is open, so a second call does nothing.
    void finish()
    {
        if (row.sample >= 0)
            take(panel, row);
        row.sample = -1;
    }

private:
    const QStringList columns;
    const QHash<QString, DataLoggerTagFormat*>& formats;
    const int first;
    const Take take;
    QHash<QString, int> columnOf;
    QString panel;
    DataLoggerRow row;
};

} // namespace

namespace {

// A restart reads back at most this many samples (the newest); the database keeps the rest
// of the blocks for the export.
constexpr qint64 MaximumRestoredSamples = 10000;

} // namespace

DataLoggerModel::DataLoggerModel(const QString& name, PersistentDataHandler::StorageType storageType,
                                 QObject* parent)
    : QObject(parent)
    , name(name)
    , storageType(storageType)
{
    // Timer and model share a thread, so periodic samples are taken on the model's own thread.
    connect(&timer, &QTimer::timeout, this, &DataLoggerModel::sample);
    clock = [] { return QDateTime::currentDateTime(); };
}

DataLoggerModel::~DataLoggerModel() = default;

void DataLoggerModel::setBlockCount(int count)
{
    blockCount = count;
}

void DataLoggerModel::setBlockSize(int size)
{
    blockSize = size;
}

void DataLoggerModel::setPeriod(int milliseconds)
{
    period = milliseconds;
    updateTimer();
}

void DataLoggerModel::setLogMode(LogMode mode)
{
    logMode = mode;
    updateTimer();
}

// Both setters come through here, so mode and period can be set in either order. Starting a
// running timer begins its interval anew.
void DataLoggerModel::updateTimer()
{
    if (logMode == PeriodicLog && period > 0) {
        timer.start(period);
    } else {
        timer.stop();
    }
}

void DataLoggerModel::addTagname(const QString& tagName)
{
    QMutexLocker locker(&mutex);
    tagNames.append(tagName);
}

QStringList DataLoggerModel::getTagnames() const
{
    QMutexLocker locker(&mutex);
    return tagNames;
}

void DataLoggerModel::addTagValueDisplayFormat(const QString& tagName, int decimals, bool hex,
                                               QMetaType::Type type)
{
    // A second format for the same tag replaces the first; for a new tag this deletes null, which
    // does nothing.
    delete tagDisplayFormats.value(tagName);
    tagDisplayFormats.insert(tagName, new DataLoggerTagFormat(decimals, hex, type, this));
}

void DataLoggerModel::addTags(const QList<DataLoggerTagModel*>& newTags)
{
    for (DataLoggerTagModel* tag : newTags) {
        tag->setParent(this);
        tags.append(tag);
    }
}

void DataLoggerModel::setTagValue(const QString& tagName, const QVariant& value)
{
    QMutexLocker locker(&mutex);
    currentValues.insert(tagName, value);
}

QVariant DataLoggerModel::getTagValue(const QString& tagName) const
{
    QMutexLocker locker(&mutex);
    return currentValues.value(tagName);
}

void DataLoggerModel::setTriggerValue(const QVariant& value)
{
    const bool state = value.toBool();
    bool rising = false;
    {
        QMutexLocker locker(&mutex);
        // Values false, true, true, false, true sample twice, at each step from false to true. A
        // first value of true samples nothing, because no earlier state is known.
        rising = triggerKnown && !triggerState && state;
        triggerKnown = true;
        triggerState = state;
    }
    // Done after the lock is released: sample() takes the same mutex, which is not recursive, and
    // would deadlock.
    if (rising && logMode == TriggeredLog)
        sample();
}

qint64 DataLoggerModel::firstKeptSample(qint64 sample) const
{
    // Without a positive count and size there is no block limit, and 0 keeps every sample.
    if (blockCount <= 0 || blockSize <= 0)
        return 0;
    // With 3 blocks of 10, sample 29 gives (2 - 3 + 1) * 10 = 0, so all stay; sample 30 gives (3 -
    // 3 + 1) * 10 = 10, so samples 0 to 9 go. The newest block counts as soon as it has one row,
    // hence 21 to 30 rows are kept once the ring is full.
    return qMax<qint64>(0, (sample / blockSize - blockCount + 1) * blockSize);
}

void DataLoggerModel::sample()
{
    DataLoggerRow row;
    qint64 firstKept = 0;
    {
        QMutexLocker locker(&mutex);
        row.time = clock();
        row.sample = nextSample++;
        row.values.reserve(tagNames.size());
        // A tag that has not delivered a value yet gives an invalid variant, which keeps the
        // columns aligned.
        for (const QString& tagName : qAsConst(tagNames))
            row.values.append(currentValues.value(tagName));
        rows.append(row);
        // Full: the oldest block goes, as in a ring of blocks.
        firstKept = firstKeptSample(row.sample);
        // Rows lie in ascending sample order, so the ones to drop are all at the front.
        int stale = 0;
        while (stale < rows.size() && rows.at(stale).sample < firstKept)
            ++stale;
        rows.erase(rows.begin(), rows.begin() + stale);
    }
    // Writing and signalling happen outside the lock, so tag updates from other threads don't wait
    // for them and a slot may call getRows().
    storeRow(row, firstKept);
    emit rowsChanged();
}

void DataLoggerModel::storeRow(const DataLoggerRow& row, qint64 firstKept)
{
    if (medium) {
        const qint64 time = row.time.toMSecsSinceEpoch();
        // The row's values go as one group, so no transaction holds half a row.
        QList<QVariantList> values;
        for (int i = 0; i < tagNames.size(); ++i) {
            const QVariant& value = row.values.at(i);
            // A text goes into the last field with a null number, anything else becomes a double
            // with a null text (true is stored as 1), and an invalid value leaves both null.
            // RowCollector::add() relies on this split.
            const bool text = value.userType() == QMetaType::QString;
            values.append({ name, row.sample, time, tagNames.at(i),
                            text || !value.isValid() ? QVariant(QVariant::Double) : QVariant(value.toDouble()),
                            text ? value : QVariant(QVariant::String) });
        }
        medium->writeAll(StorageSchema::InsertLogValue, values);
        // A sample that opens a block is the moment the oldest block leaves.
        if (blockSize > 0 && row.sample % blockSize == 0 && firstKept > 0)
            medium->write(StorageSchema::DeleteLogSamplesBefore, { name, firstKept });
    }
    // Independent of the database: CSV output also works when the model's own medium is absent.
    if (csvMedium && csvFile)
        csvMedium->appendToFile(csvFile->filePathFor(row.time), csvFile->header(), csvFile->line(row));
}

void DataLoggerModel::setClock(const std::function<QDateTime()>& newClock)
{
    QMutexLocker locker(&mutex);
    clock = newClock;
}

QStringList DataLoggerModel::getDisplayNames() const
{
    QHash<QString, QString> byTag;
    // A logged tag without a tag model is headed by its tag name. The order follows the tag names,
    // not the tag models, to match the values in a row.
    for (const DataLoggerTagModel* tag : tags)
        byTag.insert(tag->getTagName(), tag->getDisplayName());
    QStringList names;
    for (const QString& tagName : getTagnames())
        names.append(byTag.value(tagName, tagName));
    return names;
}

void DataLoggerModel::attachStorage()
{
    StorageWatcher* watcher = StorageWatcher::instance();
    medium = watcher->medium(storageType);
    if (!medium) {
        attachCSV();
        return;
    }
    // Must come before attachCSV(), whose catch-up compares the file with the rows in memory.
    readHistory();
    // A database that opens late, or one put in place of the first (another stick).
    connect(medium, &StorageMedium::historyOpened, this, &DataLoggerModel::readLateHistory, Qt::UniqueConnection);
    attachCSV();
}

// The stored rows before the first that is not in the database come before the ones logged
// since; the numbers go on from the last stored sample.
void DataLoggerModel::readHistory(qint64 unstoredFrom)
{
    const QList<QVariantList> last = medium->select(StorageSchema::SelectLastLogSample, { name });
    QList<DataLoggerRow> restored;
    qint64 lastSample = -1;
    // An empty history can show as no record or as a null number; both leave lastSample at -1, so
    // numbering can start at 0.
    if (!last.isEmpty() && !last.first().value(0).isNull()) {
        lastSample = last.first().value(0).toLongLong();
        // The stricter of both limits wins. Without a block limit and with 24999 as the last
        // sample, reading starts at 15000, which makes 10000 samples.
        const qint64 from = qMax(firstKeptSample(lastSample), lastSample + 1 - MaximumRestoredSamples);
        restored = rowsFromRecords(medium->select(StorageSchema::SelectLogValuesFrom, { name, from }));
    }
    {
        QMutexLocker locker(&mutex);
        // Nothing came back and no row in memory would be dropped, so the rows stay as they are
        // and no signal is sent.
        if (restored.isEmpty() && (rows.isEmpty() || rows.first().sample >= unstoredFrom))
            return;
        const auto stored = std::find_if(rows.begin(), rows.end(),
                                         [unstoredFrom](const DataLoggerRow& row) { return row.sample >= unstoredFrom; });
        // Rows numbered below unstoredFrom are replaced by the database's copy; keeping them would
        // show them twice. With the default of 0 none is dropped.
        rows.erase(rows.begin(), stored);
        rows = restored + rows;
        // The larger number is kept, so neither a stored sample nor one already in memory has its
        // number given out again.
        nextSample = qMax(nextSample, lastSample + 1);
    }
    emit rowsChanged();
}

// The database opened after rows were logged, or another one took its place: the rows not
// written yet, still queued, are numbered after the stored ones so that no number is used
// twice.
void DataLoggerModel::readLateHistory()
{
    if (!medium)
        return;
    const QList<QVariantList> last = medium->select(StorageSchema::SelectLastLogSample, { name });
    const qint64 storedLast = last.isEmpty() || last.first().value(0).isNull() ? -1 : last.first().value(0).toLongLong();
    qint64 unstored = medium->lowestQueued(StorageSchema::InsertLogValue, name);
    // With nothing queued, every row in memory has a number below nextSample, so the loop below
    // moves none of them.
    if (unstored < 0) {
        QMutexLocker locker(&mutex);
        unstored = nextSample;
    }
    // Rows are logged on this thread only, so none is numbered between these steps.
    const qint64 offset = medium->continueNumbering(StorageSchema::InsertLogValue, StorageSchema::DeleteLogSamplesBefore, name,
                                                    storedLast, unstored);
    {
        // The rows in memory move by the same offset as the queued writes, so both keep the same
        // numbers. With an offset of 116, unstored rows 5 to 7 become 121 to 123 and a nextSample
        // of 8 becomes 124.
        QMutexLocker locker(&mutex);
        for (DataLoggerRow& row : rows) {
            if (row.sample >= unstored)
                row.sample += offset;
        }
        nextSample += offset;
    }
    // The boundary has moved along with the rows, so it still points at the first one not stored.
    readHistory(unstored + offset);
}

void DataLoggerModel::attachCSV()
{
    if (!logAsCSV)
        return;
    if (csvStorageType == UnknownCSVStorage) {
        qCWarning(storage).noquote() << QStringLiteral("Data logger model %1: no CSV files: the CSV medium is unknown").arg(name);
        return;
    }
    csvMedium = StorageWatcher::instance()->medium(static_cast<PersistentDataHandler::StorageType>(csvStorageType),
                                                   StorageWatcher::FilesOnly);
    if (!csvMedium)
        return;
    // The clock is read once here, which fixes the name of a start-up file for the whole run.
    csvFile = std::make_unique<DataLoggerCsvFile>(QDir(csvMedium->directory()).filePath(QStringLiteral("csv")), name,
                                                  csvLogMode, clock());
    // The file gets a copy of names and formats as they are now; it must have them before the
    // catch-up makes lines.
    csvFile->setColumns(getTagnames(), getDisplayNames(), tagDisplayFormats);
    catchUpCsv();
}

// A crash between the database's commit and the file's write leaves the file behind its
// database: the stored rows after the file's last one are appended, so that the two agree.
void DataLoggerModel::catchUpCsv()
{
    QString newestFile;
    QDateTime lastTime;
    int sameTime = 0;
    // Without an earlier file, or a readable time in it, there is no point to continue from and
    // nothing is appended.
    if (!csvFile->lastWrittenRow(&newestFile, &lastTime, &sameTime))
        return;
    QStringList paths;
    QHash<QString, QByteArray> lines;
    int appended = 0;
    for (const DataLoggerRow& row : getRows()) {
        // Several rows can share the last time, so they are told apart by count: if the file ends
        // in 2 rows of that time, the first 2 such rows are skipped and a third is appended.
        if (row.time < lastTime || (row.time == lastTime && sameTime-- > 0))
            continue;
        // A file per start-up was the last run's; the others follow the row's time.
        const QString path = csvFile->logMode() == CSVFilePerStartup ? newestFile : csvFile->filePathFor(row.time);
        // The hash has no order, so the list keeps the paths in the order of their first row.
        // Collecting the lines lets each file be written in one call.
        if (!lines.contains(path))
            paths.append(path);
        lines[path].append(csvFile->line(row));
        ++appended;
    }
    for (const QString& path : qAsConst(paths))
        csvMedium->appendToFile(path, csvFile->header(), lines.value(path));
    if (appended > 0)
        qCInfo(storage).noquote() << QStringLiteral("Data logger model %1: %2 stored rows the CSV file lacked were appended")
                                             .arg(name)
                                             .arg(appended);
}

bool DataLoggerModel::isStoring() const
{
    return medium != nullptr;
}

QString DataLoggerModel::getCSVFilePath() const
{
    return csvFile ? csvFile->filePathFor(clock()) : QString();
}

QList<DataLoggerRow> DataLoggerModel::readStoredRows(const QDateTime& from, const QDateTime& to) const
{
    QList<DataLoggerRow> result;
    forEachStoredRow(from, to, StorageMedium::ThisPanel,
                     [&result](const QString&, const DataLoggerRow& row) { result.append(row); });
    return result;
}

bool DataLoggerModel::forEachStoredRow(const QDateTime& from, const QDateTime& to, StorageMedium::Scope scope,
                                       const std::function<void(const QString&, const DataLoggerRow&)>& take,
                                       QString* error) const
{
    // Before storage is attached the model has no medium of its own yet, so the watcher is asked
    // for it.
    StorageMedium* source = medium ? medium.data() : StorageWatcher::instance()->medium(storageType);
    if (!source) {
        if (error)
            *error = QStringLiteral("no storage is set up");
        return false;
    }
    // The records come with the panel first.
    RowCollector rows(getTagnames(), tagDisplayFormats, 1, take);
    const bool ok = source->selectEach(scope == StorageMedium::ThisPanel ? StorageSchema::SelectLogValuesBetween
                                                                         : StorageSchema::SelectLogValuesOfAllPanels,
                                       { name, from.toMSecsSinceEpoch(), to.toMSecsSinceEpoch() },
                                       [&rows](const QVariantList& record) { rows.add(record); }, scope, error);
    // Runs after a failed read too, so rows may have been handed on although the result is false.
    rows.finish();
    return ok;
}

QList<DataLoggerRow> DataLoggerModel::rowsFromRecords(const QList<QVariantList>& records) const
{
    QList<DataLoggerRow> result;
    // These records have no panel in front, so the sample is at column 0 and the panel name stays
    // empty.
    RowCollector rows(getTagnames(), tagDisplayFormats, 0,
                      [&result](const QString&, const DataLoggerRow& row) { result.append(row); });
    for (const QVariantList& record : records)
        rows.add(record);
    rows.finish();
    return result;
}

void DataLoggerModel::clearRows()
{
    {
        // Only the rows in memory go; what is stored stays, and nextSample is left alone so the
        // numbers carry on.
        QMutexLocker locker(&mutex);
        rows.clear();
    }
    emit rowsChanged();
}

QList<DataLoggerRow> DataLoggerModel::getRows() const
{
    // The caller gets its own copy and can walk it without the lock while new samples arrive.
    QMutexLocker locker(&mutex);
    return rows;
}

int DataLoggerModel::getRowCount() const
{
    QMutexLocker locker(&mutex);
    return rows.size();
}

} // namespace orvan
