#pragma once

#include <orvan/OrvanExport.h>

#include <QHash>
#include <QMap>
#include <QString>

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
    int index;
    bool singleColumn;
    QMap<int, QHash<int, QString>> rows;
};

} // namespace orvan
