/*
 * Keeps the texts of one group as a sorted map of rows, each a hash of columns. Writing and
 * reading both map the column to 0 in a single-column group, so the two always agree.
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

void StringGroup::insertString(const QString& text, int row, int column)
{
    rows[row].insert(singleColumn ? 0 : column, text);
}

QString StringGroup::getString(int row, int column) const
{
    const auto rowIt = rows.constFind(row);
    if (rowIt == rows.constEnd())
        return QString();
    const QHash<int, QString>& columns = *rowIt;
    const auto columnIt = columns.constFind(singleColumn ? 0 : column);
    if (columnIt != columns.constEnd())
        return *columnIt;
    // Column 0 may be missing as well; value() then gives an empty string.
    return columns.value(0);
}

// Unlike getString(), this does not fall back to column 0, so it can be false where getString()
// returns text.
bool StringGroup::hasString(int row, int column) const
{
    const auto rowIt = rows.constFind(row);
    return rowIt != rows.constEnd() && rowIt->contains(singleColumn ? 0 : column);
}

int StringGroup::getColumnCount() const
{
    int count = 0;
    for (const QHash<int, QString>& columns : rows) {
        // Gaps count: texts in columns 0 and 3 give 4. An empty group gives 0.
        for (auto it = columns.constBegin(); it != columns.constEnd(); ++it)
            count = qMax(count, it.key() + 1);
    }
    return count;
}

} // namespace orvan
