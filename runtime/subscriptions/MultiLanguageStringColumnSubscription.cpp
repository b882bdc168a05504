/*
 * Shows one string-table row in a text object, in the column named by the tag value. Group, row
 * and table are set beforehand; the setters only store them, so a change shows when a value is
 * next applied.
 */
#include "subscriptions/MultiLanguageStringColumnSubscription.h"

#include "gui/Text.h"
#include "strings/StringTable.h"
#include "tags/SubscriptionFactory.h"

namespace orvan {

ORVAN_REGISTER_SUBSCRIPTION("multilanguagestringcolumn", MultiLanguageStringColumnSubscription)

MultiLanguageStringColumnSubscription::MultiLanguageStringColumnSubscription(const QString& tagName,
                                                                             SubscriptionManager* manager,
                                                                             QObject* parent)
    : GUISubscription(tagName, manager, parent)
{
}

void MultiLanguageStringColumnSubscription::setGroupIndex(int group)
{
    groupIndex = group;
}

void MultiLanguageStringColumnSubscription::setRowIndex(int row)
{
    rowIndex = row;
}

void MultiLanguageStringColumnSubscription::setStringTable(StringTable& table)
{
    // Not owned: the guarded pointer becomes null when the table is destroyed, and applyValue()
    // then leaves the text as it is.
    stringTable = &table;
}

void MultiLanguageStringColumnSubscription::applyValue(GUIObject& object, const QVariant& value)
{
    auto* text = qobject_cast<Text*>(&object);
    if (!text || !stringTable)
        return;
    // A value that does not convert to an integer gives 0 and so selects the first column.
    text->setTextContent(stringTable->getString(groupIndex, rowIndex, value.toInt()));
}

} // namespace orvan
