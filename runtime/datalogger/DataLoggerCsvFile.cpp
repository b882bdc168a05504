/*
 * Turns data logger rows into CSV text and works out which file each row belongs to. The columns
 * have to be set before a header or line is made, because both walk the same tag list and so stay
 * aligned. The disk is touched only to read back the end of the newest file, which relies on the
 * time text that the line methods put first in each row.
 */
#include "datalogger/DataLoggerCsvFile.h"

#include "datalogger/DataLoggerTagFormat.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace orvan {

DataLoggerCsvFile::DataLoggerCsvFile(const QString& directory, const QString& modelName,
                                     DataLoggerModel::CSVLogMode mode, const QDateTime& startTime)
    : directory(directory)
    , baseName(fileNamePart(modelName))
    , mode(mode)
    , startTime(startTime)
{
}

QString DataLoggerCsvFile::fileNamePart(const QString& name)
{
    // Each character outside the set is replaced on its own, so "Pump 1/2" becomes "Pump_1_2".
    static const QRegularExpression unsafe(QStringLiteral("[^A-Za-z0-9_-]"));
    QString part = name;
    part.replace(unsafe, QStringLiteral("_"));
    return part.isEmpty() ? QStringLiteral("_") : part;
}

QString DataLoggerCsvFile::field(const QString& text)
{
    if (!text.contains(QLatin1Char(',')) && !text.contains(QLatin1Char('"')) && !text.contains(QLatin1Char('\n'))
        && !text.contains(QLatin1Char('\r')))
        return text;
    // Inner quotes are doubled before the outer ones are added: a"b,c becomes "a""b,c".
    QString quoted = text;
    quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

QString DataLoggerCsvFile::filePathFor(const QDateTime& sampleTime) const
{
    QString stamp;
    switch (mode) {
    case DataLoggerModel::CSVFilePerDay:
        stamp = sampleTime.toString(QStringLiteral("yyyyMMdd"));
        break;
    case DataLoggerModel::CSVFilePerMonth:
        stamp = sampleTime.toString(QStringLiteral("yyyyMM"));
        break;
    // The sample's time plays no part here: one object keeps writing to one file, even past
    // midnight.
    case DataLoggerModel::CSVFilePerStartup:
    case DataLoggerModel::NoCSVLogMode:
        stamp = startTime.toString(QStringLiteral("yyyyMMdd-HHmmss"));
        break;
    }
    return QDir(directory).filePath(baseName + QLatin1Char('_') + stamp + QStringLiteral(".csv"));
}

bool DataLoggerCsvFile::lastWrittenRow(QString* path, QDateTime* time, int* sameTime) const
{
    // QDir::Time sorts by modification time with the latest first, so the first entry is the file
    // last written to.
    const QFileInfoList files = QDir(directory).entryInfoList({ baseName + QStringLiteral("_*.csv") }, QDir::Files,
                                                              QDir::Time);
    if (files.isEmpty())
        return false;
    QFile file(files.first().filePath());
    if (!file.open(QIODevice::ReadOnly))
        return false;
    // The last rows are in the file's tail; a row is far shorter than this.
    constexpr qint64 Tail = 256 * 1024;
    file.seek(qMax<qint64>(0, file.size() - Tail));
    const QList<QByteArray> lines = file.readAll().split('\n');
    *path = file.fileName();
    *time = QDateTime();
    *sameTime = 0;
    // Read backwards, the empty piece after the final line break and unreadable lines are skipped
    // until a time is found. Counting then stops at the first line with another time or none, such
    // as the header. Rows ending in 10:00:01.000, 10:00:02.000, 10:00:02.000 give 10:00:02.000 and
    // a count of 2.
    for (auto it = lines.crbegin(); it != lines.crend(); ++it) {
        // 23 characters is the length of this time pattern, which must match the one line()
        // writes.
        const QDateTime lineTime = QDateTime::fromString(QString::fromUtf8(it->left(23)), QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
        if (!lineTime.isValid()) {
            if (time->isValid())
                break;
            continue;
        }
        if (time->isValid() && lineTime != *time)
            break;
        *time = lineTime;
        ++*sameTime;
    }
    return time->isValid();
}

// Only the pointers to the formats are copied; the format objects stay with their owner and must
// live as long as lines are made.
void DataLoggerCsvFile::setColumns(const QStringList& names, const QStringList& titles,
                                   const QHash<QString, DataLoggerTagFormat*>& tagFormats)
{
    tagNames = names;
    displayNames = titles;
    formats = tagFormats;
}

QByteArray DataLoggerCsvFile::header() const
{
    QStringList fields { QStringLiteral("Time") };
    for (int i = 0; i < tagNames.size(); ++i)
        fields.append(field(i < displayNames.size() ? displayNames.at(i) : tagNames.at(i)));
    return fields.join(QLatin1Char(',')).toUtf8() + "\r\n";
}

QByteArray DataLoggerCsvFile::line(const DataLoggerRow& row) const
{
    return line(row, row.time.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")));
}

QByteArray DataLoggerCsvFile::line(const DataLoggerRow& row, const QString& time) const
{
    QStringList fields { time };
    for (int i = 0; i < tagNames.size(); ++i) {
        // value() yields an invalid variant past the end of a short row, so each column still gets
        // its field.
        const QVariant value = row.values.value(i);
        const DataLoggerTagFormat* format = formats.value(tagNames.at(i));
        fields.append(field(format ? format->toText(value) : value.toString()));
    }
    return fields.join(QLatin1Char(',')).toUtf8() + "\r\n";
}

} // namespace orvan
