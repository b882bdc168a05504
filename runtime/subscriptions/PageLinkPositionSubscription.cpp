/*
 * Moves an object to the tag's value along a single axis, leaving its other coordinate alone. One
 * class serves both registered names, and the axis fixed at construction decides which setter
 * applyValue calls.
 */
#include "subscriptions/PageLinkPositionSubscription.h"

#include "gui/GUIObject.h"
#include "tags/SubscriptionFactory.h"

#include <cmath>
#include <limits>

namespace orvan {

namespace {

// The axis is a template argument so that each instantiation is a plain function without an axis
// parameter, which can be registered as a creator.
template<PageLinkPositionSubscription::Axis axis>
Subscription* createPositionSubscription(const QString& tagName, SubscriptionManager* manager, QObject* parent)
{
    return new PageLinkPositionSubscription(tagName, manager, parent, axis);
}

// These constants exist for their initialisers, which register both names during static
// initialisation.
[[maybe_unused]] const bool xRegistered = SubscriptionFactory::registerType(
    QStringLiteral("xposition"), &createPositionSubscription<PageLinkPositionSubscription::X>);
[[maybe_unused]] const bool yRegistered = SubscriptionFactory::registerType(
    QStringLiteral("yposition"), &createPositionSubscription<PageLinkPositionSubscription::Y>);

} // namespace

PageLinkPositionSubscription::PageLinkPositionSubscription(const QString& tagName, SubscriptionManager* manager,
                                                           QObject* parent, Axis positionAxis)
    : GUISubscription(tagName, manager, parent)
    , axis(positionAxis)
{
}

void PageLinkPositionSubscription::applyValue(GUIObject& object, const QVariant& value)
{
    bool isNumber = false;
    const double position = value.toDouble(&isNumber);
    // Text that is no number, NaN or infinity leaves the object where it is.
    if (!isNumber || !std::isfinite(position))
        return;
    // A value far off any screen is kept at the edge of int rather than wrapped.
    const double limit = std::numeric_limits<int>::max();
    // Bounding comes before the cast because converting an out-of-range double to int is
    // undefined. Halves round away from zero: 10.5 gives 11, -2.5 gives -3.
    const int pixels = int(std::round(qBound(-limit, position, limit)));
    if (axis == X)
        object.setX(pixels);
    else
        object.setY(pixels);
}

} // namespace orvan
