/*
 * Routes each text to its group by number and keeps the column fonts beside them. A group has to
 * be created before its strings are inserted, because insertString() does not create one. Lookups
 * of unknown numbers return empty values or null and add nothing.
 */
#include "strings/StringTable.h"

#include <QLoggingCategory>

#include <algorithm>

namespace orvan {

namespace {
Q_LOGGING_CATEGORY(lcStrings, "orvan.strings")
}

StringTable::StringTable(QObject* parent)
    : QObject(parent)
{
}

// The table owns its groups, so pointers from getStringGroup() end with it.
StringTable::~StringTable()
{
    qDeleteAll(groups);
}

void StringTable::createStringGroup(int group, bool singleColumn)
{
    // Resetting in place, rather than replacing the object, is what keeps earlier pointers usable.
    if (StringGroup* existing = groups.value(group))
        existing->reset(singleColumn);
    else
        groups.insert(group, new StringGroup(group, singleColumn));
}

void StringTable::insertString(const QString& text, int group, int row, int column)
{
    StringGroup* stringGroup = groups.value(group);
    if (!stringGroup) {
        qCWarning(lcStrings) << "String for unknown string group" << group << "dropped";
        return;
    }
    stringGroup->insertString(text, row, column);
}

void StringTable::insertColumnFont(const QString& family, int column)
{
    columnFonts.insert(column, family);
}

QString StringTable::getColumnFont(int column) const
{
    return columnFonts.value(column);
}

QString StringTable::getString(int group, int row, int column) const
{
    const StringGroup* stringGroup = groups.value(group);
    return stringGroup ? stringGroup->getString(row, column) : QString();
}

StringGroup* StringTable::getStringGroup(int group) const
{
    return groups.value(group);
}

QList<StringGroup*> StringTable::getStringGroups() const
{
    QList<StringGroup*> result = groups.values();
    // The hash has no fixed order; sorting by number gives callers the same sequence each time.
    std::sort(result.begin(), result.end(), [](const StringGroup* a, const StringGroup* b) {
        return a->getIndex() < b->getIndex();
    });
    return result;
}

} // namespace orvan
