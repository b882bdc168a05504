#pragma once

#include "datalogger/DataLoggerModel.h"

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QString>
#include <QStringList>

namespace orvan {

class DataLoggerTagFormat;

// The CSV files of one data logger model: which file a sample goes to (one per day, per
// month or per start-up) and how its line reads. A header row of the display names starts
// every file. Only text is made here; the medium's writer does the disk work.
class DataLoggerCsvFile
{
public:
    // Files go to directory; a start-up file is named by startTime.
    DataLoggerCsvFile(const QString& directory, const QString& modelName, DataLoggerModel::CSVLogMode mode,
                      const QDateTime& startTime);

    QString filePathFor(const QDateTime& sampleTime) const;
    DataLoggerModel::CSVLogMode logMode() const { return mode; }

    // The newest file of the model in the folder, the time of its last row and how many rows
    // at its end have that time; false when there is none.
    bool lastWrittenRow(QString* path, QDateTime* time, int* sameTime) const;

    void setColumns(const QStringList& tagNames, const QStringList& displayNames,
                    const QHash<QString, DataLoggerTagFormat*>& formats);
    QByteArray header() const;
    // The panel's own files give the local time without an offset, as they always did.
    QByteArray line(const DataLoggerRow& row) const;
    // The line with the time written as given.
    QByteArray line(const DataLoggerRow& row, const QString& time) const;

    // A model name as a file name part: anything but letters, digits, '-' and '_' becomes
    // '_', so a name from the project cannot lead out of the folder.
    static QString fileNamePart(const QString& name);
    // One CSV field, quoted when it holds a separator, a quote or a line break.
    static QString field(const QString& text);

private:
    QString directory;
    QString baseName;
    DataLoggerModel::CSVLogMode mode;
    QDateTime startTime;
    QStringList tagNames;
    QStringList displayNames;
    QHash<QString, DataLoggerTagFormat*> formats;
};

} // namespace orvan
