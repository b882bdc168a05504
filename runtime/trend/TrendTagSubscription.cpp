/*
 * Registers the subscription under "trendtag" and passes each value applied to a TrendContainer on
 * to it with the tag's name; an object of another type is skipped without an error.
 */
#include "TrendTagSubscription.h"

#include "TrendContainer.h"
#include "tags/SubscriptionFactory.h"

namespace orvan {

ORVAN_REGISTER_SUBSCRIPTION("trendtag", TrendTagSubscription)

TrendTagSubscription::TrendTagSubscription(const QString& tagName, SubscriptionManager* manager,
                                           QObject* parent)
    : GUISubscription(tagName, manager, parent)
{
}

void TrendTagSubscription::applyValue(GUIObject& object, const QVariant& value)
{
    if (auto* container = qobject_cast<TrendContainer*>(&object))
        container->setTrendTagValue(getTagName(), value);
}

} // namespace orvan
