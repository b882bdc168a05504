#pragma once

#include <orvan/OrvanExport.h>

#include "StringGroup.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>

namespace orvan {

// The project's multi-language texts: numbered groups of rows, and the font of each language
// column. Filled once during the load, then read by pages and alarms.
class ORVAN_EXPORT StringTable : public QObject
{
    Q_OBJECT

public:
    explicit StringTable(QObject* parent = nullptr);
    ~StringTable() override;

    // A second group with the same number empties the first one and takes its kind; pointers
    // handed out before stay valid.
    void createStringGroup(int group, bool singleColumn);
    // A string for a group that was never created is dropped with a warning; a second string
    // for the same cell replaces the first.
    void insertString(const QString& text, int group, int row, int column);
    // The later font for the same column wins.
    void insertColumnFont(const QString& family, int column);
    QString getColumnFont(int column) const;
    QHash<int, QString> getColumnFonts() const { return columnFonts; }
    // The name the project gives a language column ("English", "Deutsch"); empty when none.
    void insertColumnName(const QString& name, int column) { columnNames.insert(column, name); }
    QString getColumnName(int column) const { return columnNames.value(column); }

    // Empty for an unknown group or row; see StringGroup::getString for columns.
    QString getString(int group, int row, int column) const;
    StringGroup* getStringGroup(int group) const;
    QList<StringGroup*> getStringGroups() const;

private:
    QHash<int, StringGroup*> groups;
    QHash<int, QString> columnFonts;
    QHash<int, QString> columnNames;
};

} // namespace orvan
