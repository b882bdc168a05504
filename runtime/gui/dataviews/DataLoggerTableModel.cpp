#include "gui/dataviews/DataLoggerTableModel.h"

#include "gui/dataviews/DataLoggerTable.h"

namespace orvan {

namespace {

bool sameRow(const DataLoggerRow& a, const DataLoggerRow& b)
{
    return a.time == b.time && a.values == b.values;
}

} // namespace

DataLoggerTableModel::DataLoggerTableModel(DataLoggerTable& table)
    : table(table)
{
}

DataLoggerTableModel::~DataLoggerTableModel() = default;

void DataLoggerTableModel::setModel(DataLoggerModel* newModel)
{
    if (model == newModel)
        return;
    disconnect(connection);
    model = newModel;
    // Samples may be taken on another thread; the rows are read here, on the table's.
    if (model)
        connection = connect(model, &DataLoggerModel::rowsChanged, this, &DataLoggerTableModel::follow);
    reload();
}

void DataLoggerTableModel::reload()
{
    beginResetModel();
    rows.clear();
    if (model) {
        const QList<DataLoggerRow> current = model->getRows();
        rows.reserve(current.size());
        for (const DataLoggerRow& row : current)
            rows.append(row);
    }
    endResetModel();
    emit countChanged();
    emit rowsUpdated();
}

void DataLoggerTableModel::follow()
{
    if (!model)
        return;
    // A temporary: holding the list would make the model copy it on its next sample.
    const QList<DataLoggerRow> current = model->getRows();
    // The rows kept are a tail of ours followed by new ones: find where our tail starts.
    int dropped = 0;
    while (dropped < rows.size() && !(current.size() > 0 && sameRow(rows.at(dropped), current.first())))
        ++dropped;
    const int kept = rows.size() - dropped;
    if (current.size() < kept || (kept > 0 && !sameRow(current.at(kept - 1), rows.constLast()))) {
        reload();
        return;
    }

    if (dropped > 0) {
        emit rowsAboutToBeDropped(dropped);
        // The oldest rows are at the bottom.
        beginRemoveRows(QModelIndex(), kept, rows.size() - 1);
        rows.remove(0, dropped);
        endRemoveRows();
    }
    const int added = current.size() - kept;
    if (added > 0) {
        beginInsertRows(QModelIndex(), 0, added - 1);
        for (int i = kept; i < current.size(); ++i)
            rows.append(current.at(i));
        endInsertRows();
        emit rowsAppended(added);
    }
    if (dropped > 0 || added > 0)
        emit countChanged();
}

int DataLoggerTableModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : rows.size();
}

const DataLoggerRow* DataLoggerTableModel::rowAt(int row) const
{
    if (row < 0 || row >= rows.size())
        return nullptr;
    return &rows.at(rows.size() - 1 - row);
}

QStringList DataLoggerTableModel::cellsAt(int row) const
{
    const DataLoggerRow* sampled = rowAt(row);
    return sampled ? table.cellsOf(*sampled) : QStringList();
}

QVariant DataLoggerTableModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || role != CellsRole)
        return {};
    return cellsAt(index.row());
}

QHash<int, QByteArray> DataLoggerTableModel::roleNames() const
{
    return { { CellsRole, "cells" } };
}

} // namespace orvan
