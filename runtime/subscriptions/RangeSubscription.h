#pragma once

#include "subscriptions/GUISubscription.h"

namespace orvan {

// A GUI subscription that maps the tag value from its range [minimum, maximum] to a share
// from 0 to 1, clamped, for the controls that move, size or turn an object.
class RangeSubscription : public GUISubscription
{
    Q_OBJECT

public:
    RangeSubscription(const QString& tagName, SubscriptionManager* manager, QObject* parent = nullptr);

    void setMinimum(double value) { minimum = value; }
    void setMaximum(double value) { maximum = value; }
    double getMinimum() const { return minimum; }
    double getMaximum() const { return maximum; }

    // The share of the range the value has reached; a value that is not a number counts as
    // the minimum, and an empty range is a step at its one value.
    double ratio(const QVariant& value) const;

    // Whether a tag value counts as on: a non-zero number or true.
    static bool isOn(const QVariant& value);

private:
    double minimum = 0.0;
    double maximum = 0.0;
};

} // namespace orvan
