#pragma once

#include <orvan/OrvanExport.h>

#include <QMap>
#include <QString>
#include <QVector>

namespace orvan {

// One numbered group of the string table: rows selected by value, each with one text
// (single-column group) or one text per language column.
class ORVAN_EXPORT StringGroup
{
public:
    StringGroup(int index, bool singleColumn);

    int getIndex() const { return index; }
    // Empties the group and sets its kind again; the object (and pointers to it) stays.
    void reset(bool singleColumn);
    bool getIsSingleColumn() const { return singleColumn; }

    // A single-column group keeps every text in column 0, whatever column is given.
    void insertString(const QString& text, int row, int column);
    // A single-column group ignores the column. In a multi-column group a cell without text
    // falls back to column 0, so a missing translation shows the first language; an unknown
    // row gives an empty string.
    QString getString(int row, int column) const;
    bool hasString(int row, int column) const;

    int getRowCount() const { return rows.size(); }
    QList<int> getRows() const { return rows.keys(); }
    // Highest column holding a text plus one (1 for a non-empty single-column group).
    int getColumnCount() const;

private:
    // A row's texts by column, in the order they came: a row has a text per language, a few at
    // most, so a short list costs far less than a hash per row in a table of a million rows.
    struct Cell
    {
        int column;
        QString text;
    };
    using Cells = QVector<Cell>;
    // The cell of that column in the row, or null.
    static const Cell* cellOf(const Cells& cells, int column);
    int columnOf(int column) const { return singleColumn ? 0 : column; }

    int index;
    bool singleColumn;
    QMap<int, Cells> rows;
};

} // namespace orvan
