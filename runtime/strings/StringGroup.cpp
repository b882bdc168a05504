/*
 * Stores texts by row number and then by column, with columnOf() mapping the column on both
 * writing and reading so that a single-column group finds its texts again.
 */
#include "strings/StringGroup.h"

namespace orvan {

StringGroup::StringGroup(int index, bool singleColumn)
    : index(index)
    , singleColumn(singleColumn)
{
}

void StringGroup::reset(bool singleColumn)
{
    this->singleColumn = singleColumn;
    rows.clear();
}

const StringGroup::Cell* StringGroup::cellOf(const Cells& cells, int column)
{
    for (const Cell& cell : cells) {
        if (cell.column == column)
            return &cell;
    }
    return nullptr;
}

void StringGroup::insertString(const QString& text, int row, int column)
{
    // Creates the row when it is new; the readers use constFind() instead, so asking for a row
    // never adds one.
    Cells& cells = rows[row];
    const int key = columnOf(column);
    for (Cell& cell : cells) {
        if (cell.column == key) {
            cell.text = text;
            return;
        }
    }
    cells.append(Cell{key, text});
    cells.squeeze();
}

QString StringGroup::getString(int row, int column) const
{
    const auto rowIt = rows.constFind(row);
    if (rowIt == rows.constEnd())
        return QString();
    // Only a missing cell falls back: with texts in columns 0 and 2, column 1 gives the text of
    // column 0, but a cell holding an empty text returns that empty text.
    if (const Cell* cell = cellOf(*rowIt, columnOf(column)))
        return cell->text;
    const Cell* first = cellOf(*rowIt, 0);
    return first ? first->text : QString();
}

bool StringGroup::hasString(int row, int column) const
{
    const auto rowIt = rows.constFind(row);
    return rowIt != rows.constEnd() && cellOf(*rowIt, columnOf(column));
}

int StringGroup::getColumnCount() const
{
    int count = 0;
    for (const Cells& cells : rows) {
        for (const Cell& cell : cells)
            count = qMax(count, cell.column + 1);
    }
    return count;
}

} // namespace orvan
