/*
 * Converts tag values for other subscriptions, either to a clamped share of a range or to an
 * on/off state.
 */
#include "subscriptions/RangeSubscription.h"

#include <QtGlobal>

#include <cmath>

namespace orvan {

RangeSubscription::RangeSubscription(const QString& tagName, SubscriptionManager* manager, QObject* parent)
    : GUISubscription(tagName, manager, parent)
{
}

double RangeSubscription::ratio(const QVariant& value) const
{
    bool ok = false;
    const double number = value.toDouble(&ok);
    if (!ok || !std::isfinite(number))
        return 0.0;
    const double span = maximum - minimum;
    if (span == 0.0 || !std::isfinite(span))
        return number < minimum ? 0.0 : 1.0;
    // A reversed range works too: from 100 to 0, the value 25 gives -75 / -100 = 0.75.
    return qBound(0.0, (number - minimum) / span, 1.0);
}

bool RangeSubscription::isOn(const QVariant& value)
{
    bool ok = false;
    const double number = value.toDouble(&ok);
    // The number is tried first, so the text "0.0" is off, although toBool() alone would call it
    // true.
    return ok ? number != 0.0 : value.toBool();
}

} // namespace orvan
