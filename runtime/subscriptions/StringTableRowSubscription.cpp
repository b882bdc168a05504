/*
 * Shows a table string picked by two tags: one value arrives as the row in applyValue, the other
 * as the column through update and setColumn. Either change leads to a fresh lookup.
 */
#include "subscriptions/StringTableRowSubscription.h"

#include "gui/Text.h"
#include "strings/StringTable.h"
#include "tags/SubscriptionFactory.h"

namespace orvan {

ORVAN_REGISTER_SUBSCRIPTION("stringtablerow", StringTableRowSubscription)
ORVAN_REGISTER_SUBSCRIPTION("stringtablecolumn", StringTableColumnSubscription)

StringTableRowSubscription::StringTableRowSubscription(const QString& tagName, SubscriptionManager* manager,
                                                       QObject* parent)
    : GUISubscription(tagName, manager, parent)
{
}

void StringTableRowSubscription::setColumn(int value)
{
    // The exchange stores and compares in one atomic step, so setting the same column again does
    // not reapply.
    if (column.exchange(value) != value)
        reapply();
}

void StringTableRowSubscription::applyValue(GUIObject& object, const QVariant& value)
{
    auto* text = qobject_cast<Text*>(&object);
    // The QPointer reads as null once the table is deleted, and the text then stays as it was.
    if (!text || !stringTable || !value.isValid())
        return;
    // A value that does not convert to a number becomes 0 and selects row 0.
    text->setTextContent(stringTable->getString(groupIndex, value.toInt(), column.load()));
}

StringTableColumnSubscription::StringTableColumnSubscription(const QString& tagName, SubscriptionManager* manager,
                                                             QObject* parent)
    : Subscription(tagName, manager, parent)
{
}

StringTableColumnSubscription::~StringTableColumnSubscription()
{
    // Detaching happens here, while rowSubscription still exists and update still resolves to this
    // class.
    detachFromTags();
}

void StringTableColumnSubscription::update(const QVariant& value)
{
    Subscription::update(value);
    // The row subscription lives on the GUI thread; the pointer is only read here and the
    // loader deletes rows after their column subscriptions are detached.
    if (StringTableRowSubscription* row = rowSubscription.data())
        row->setColumn(value.toInt());
}

} // namespace orvan
