#pragma once

#include "strings/StringTable.h"
#include "subscriptions/GUISubscription.h"

#include <QPointer>

#include <atomic>

namespace orvan {

// Shows a string of a string-table group on a text object: the tag value is the row; the
// column is 0 unless a language selector (StringTableColumnSubscription) sets it.
class StringTableRowSubscription : public GUISubscription
{
    Q_OBJECT

public:
    StringTableRowSubscription(const QString& tagName, SubscriptionManager* manager, QObject* parent = nullptr);

    void setGroupIndex(int group) { groupIndex = group; }
    void setStringTable(StringTable& table) { stringTable = &table; }
    int getGroupIndex() const { return groupIndex; }
    StringTable* getStringTable() const { return stringTable; }

    // Any thread; the text follows on the GUI thread.
    void setColumn(int column);
    int getColumn() const { return column.load(); }

protected:
    void applyValue(GUIObject& object, const QVariant& value) override;

private:
    int groupIndex = 0;
    QPointer<StringTable> stringTable;
    std::atomic<int> column { 0 };
};

// Follows the language selector tag for a row subscription: its value is the column.
class StringTableColumnSubscription : public Subscription
{
    Q_OBJECT

public:
    StringTableColumnSubscription(const QString& tagName, SubscriptionManager* manager, QObject* parent = nullptr);
    ~StringTableColumnSubscription() override;

    void setRowSubscription(StringTableRowSubscription* row) { rowSubscription = row; }
    StringTableRowSubscription* getRowSubscription() const { return rowSubscription; }

    void update(const QVariant& value) override;

private:
    QPointer<StringTableRowSubscription> rowSubscription;
};

} // namespace orvan
