/*
 * Converts the tag value to a pixel offset through the ratio() of the base class and sets one
 * coordinate of the object, counted from minAxis.
 */
#include "subscriptions/MoveSubscription.h"

#include "gui/GUIObject.h"
#include "tags/SubscriptionFactory.h"

#include <cmath>

namespace orvan {

ORVAN_REGISTER_SUBSCRIPTION("verticalmove", MoveSubscription)
ORVAN_REGISTER_SUBSCRIPTION("horizontalmove", MoveSubscription)

MoveSubscription::MoveSubscription(const QString& tagName, SubscriptionManager* manager, QObject* parent)
    : RangeSubscription(tagName, manager, parent)
{
}

void MoveSubscription::applyValue(GUIObject& object, const QVariant& value)
{
    // With a ratio of 0.25 and a distance of 50, 12.5 rounds to 13; from a minAxis of 100, Top
    // then gives 113 and Bottom 87.
    const int offset = int(std::lround(ratio(value) * distance));
    switch (basePosition) {
    case Top:
        object.setY(minAxis + offset);
        break;
    case Bottom:
        object.setY(minAxis - offset);
        break;
    case Left:
        object.setX(minAxis + offset);
        break;
    case Right:
        object.setX(minAxis - offset);
        break;
    default:
        break;
    }
}

} // namespace orvan
