#pragma once

#include "strings/StringTable.h"
#include "subscriptions/GUISubscription.h"

#include <QPointer>

namespace orvan {

// Follows the language selector tag for one multi-language text: the tag's value is the
// column, and the text object shows that column of its string-table row.
class MultiLanguageStringColumnSubscription : public GUISubscription
{
    Q_OBJECT

public:
    MultiLanguageStringColumnSubscription(const QString& tagName, SubscriptionManager* manager,
                                          QObject* parent = nullptr);

    void setGroupIndex(int group);
    void setRowIndex(int row);
    void setStringTable(StringTable& table);
    int getGroupIndex() const { return groupIndex; }
    int getRowIndex() const { return rowIndex; }
    StringTable* getStringTable() const { return stringTable; }

protected:
    void applyValue(GUIObject& object, const QVariant& value) override;

private:
    int groupIndex = 0;
    int rowIndex = 0;
    QPointer<StringTable> stringTable;
};

} // namespace orvan
