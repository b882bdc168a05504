/*
 * Converts a tag value into a length and a start coordinate, so that an object grows from a chosen
 * edge or from its centre. Both registered types share applyValue and differ only in the axis
 * their constructors set.
 */
#include "subscriptions/SizeSubscription.h"

#include "gui/GUIObject.h"
#include "tags/SubscriptionFactory.h"

#include <cmath>

namespace orvan {

ORVAN_REGISTER_SUBSCRIPTION("verticalsize", VerticalSizeSubscription)
ORVAN_REGISTER_SUBSCRIPTION("horizontalsize", HorizontalSizeSubscription)

SizeSubscription::SizeSubscription(const QString& tagName, SubscriptionManager* manager, QObject* parent)
    : RangeSubscription(tagName, manager, parent)
{
}

void SizeSubscription::applyValue(GUIObject& object, const QVariant& value)
{
    const int size = int(std::lround(ratio(value) * maxSize));
    int start = minAxis;
    // With minAxis 100, maxSize 50 and size 20, Bottom or Right starts at 130, so the far edge
    // stays at 150. Center starts at 115, and Top or Left stays at 100.
    if (basePosition == Bottom || basePosition == Right)
        start = minAxis + maxSize - size;
    else if (basePosition == Center)
        start = minAxis + (maxSize - size) / 2;
    if (vertical) {
        object.setY(start);
        object.setHeight(size);
    } else {
        object.setX(start);
        object.setWidth(size);
    }
}

VerticalSizeSubscription::VerticalSizeSubscription(const QString& tagName, SubscriptionManager* manager,
                                                   QObject* parent)
    : SizeSubscription(tagName, manager, parent)
{
    setVertical(true);
}

HorizontalSizeSubscription::HorizontalSizeSubscription(const QString& tagName, SubscriptionManager* manager,
                                                       QObject* parent)
    : SizeSubscription(tagName, manager, parent)
{
    setVertical(false);
}

} // namespace orvan
