/*
 * Looks up a lamp state's text in the string table, with the tag value as the column, and gives it
 * to the lamp under the state index. Group, row and table come from the base class.
 */
#include "subscriptions/LampMultiLanguageStringSubscription.h"

#include "gui/Lamp.h"
#include "strings/StringTable.h"
#include "tags/SubscriptionFactory.h"

namespace orvan {

ORVAN_REGISTER_SUBSCRIPTION("lampmultilanguagestring", LampMultiLanguageStringSubscription)

LampMultiLanguageStringSubscription::LampMultiLanguageStringSubscription(const QString& tagName,
                                                                         SubscriptionManager* manager,
                                                                         QObject* parent)
    : MultiLanguageStringColumnSubscription(tagName, manager, parent)
{
}

void LampMultiLanguageStringSubscription::applyValue(GUIObject& object, const QVariant& value)
{
    auto* lamp = qobject_cast<Lamp*>(&object);
    // The table is held by a guarded pointer, so it can be null here if unset or already
    // destroyed.
    if (!lamp || !getStringTable())
        return;
    lamp->addText(stateIndex, getStringTable()->getString(getGroupIndex(), getRowIndex(), value.toInt()));
}

} // namespace orvan
