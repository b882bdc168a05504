#include "DataLoggerModel.h"

#include "DataLoggerTagFormat.h"
#include "DataLoggerTagModel.h"

#include <QMutexLocker>

namespace orvan {

DataLoggerModel::DataLoggerModel(const QString& name, PersistentDataHandler::StorageType storageType,
                                 QObject* parent)
    : QObject(parent)
    , name(name)
    , storageType(storageType)
{
    connect(&timer, &QTimer::timeout, this, &DataLoggerModel::sample);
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
        rising = triggerKnown && !triggerState && state;
        triggerKnown = true;
        triggerState = state;
    }
    if (rising && logMode == TriggeredLog)
        sample();
}

void DataLoggerModel::sample()
{
    {
        QMutexLocker locker(&mutex);
        DataLoggerRow row;
        row.time = QDateTime::currentDateTime();
        row.values.reserve(tagNames.size());
        for (const QString& tagName : qAsConst(tagNames))
            row.values.append(currentValues.value(tagName));
        rows.append(row);
        // Full: drop the oldest block, as a ring of blocks would.
        if (blockCount > 0 && blockSize > 0 && rows.size() > qint64(blockCount) * blockSize)
            rows.erase(rows.begin(), rows.begin() + qMin(blockSize, rows.size()));
    }
    emit rowsChanged();
}

void DataLoggerModel::clearRows()
{
    {
        QMutexLocker locker(&mutex);
        rows.clear();
    }
    emit rowsChanged();
}

QList<DataLoggerRow> DataLoggerModel::getRows() const
{
    QMutexLocker locker(&mutex);
    return rows;
}

int DataLoggerModel::getRowCount() const
{
    QMutexLocker locker(&mutex);
    return rows.size();
}

} // namespace orvan
