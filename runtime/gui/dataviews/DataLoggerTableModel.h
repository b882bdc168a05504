#pragma once

#include "datalogger/DataLoggerModel.h"

#include <QAbstractListModel>
#include <QPointer>
#include <QVector>

namespace orvan {

class DataLoggerTable;

// The sampled rows a data-log table shows, newest first. Keeps its own copy of the data
// logger model's rows and follows it by difference: a new sample inserts one row, a dropped
// block removes its rows, and nothing else is touched.
class DataLoggerTableModel : public QAbstractListModel
{
    Q_OBJECT
    Q_PROPERTY(int count READ rowCount NOTIFY countChanged)

public:
    enum Roles {
        CellsRole = Qt::UserRole + 1,
    };

    explicit DataLoggerTableModel(DataLoggerTable& table);
    ~DataLoggerTableModel() override;

    void setModel(DataLoggerModel* model);
    // Reads the data logger model's rows again from scratch.
    void reload();

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // Row 0 is the newest sample.
    const DataLoggerRow* rowAt(int row) const;
    // All rows kept, oldest first.
    const QVector<DataLoggerRow>& getRows() const { return rows; }
    Q_INVOKABLE QStringList cellsAt(int row) const;

signals:
    void countChanged();
    // For the statistic rows: the rows were read again from scratch, ...
    void rowsUpdated();
    // ... the oldest count rows are about to go (still in getRows()), or the newest count
    // rows of getRows() came.
    void rowsAboutToBeDropped(int count);
    void rowsAppended(int count);

private:
    void follow();

    DataLoggerTable& table;
    QPointer<DataLoggerModel> model;
    QMetaObject::Connection connection;
    QVector<DataLoggerRow> rows;
};

} // namespace orvan
