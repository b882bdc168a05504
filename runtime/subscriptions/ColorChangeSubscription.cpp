/*
 * Picks a fill and a border colour for the tag value from a list of steps and sets both on the
 * object at each applied value, so falling below the steps restores the base colours.
 */
#include "subscriptions/ColorChangeSubscription.h"

#include "gui/GUIObject.h"
#include "tags/SubscriptionFactory.h"

namespace orvan {

ORVAN_REGISTER_SUBSCRIPTION("colorchange", ColorChangeSubscription)

ColorChangeSubscription::ColorChangeSubscription(const QString& tagName, SubscriptionManager* manager,
                                                 QObject* parent)
    : GUISubscription(tagName, manager, parent)
{
}

void ColorChangeSubscription::appendColorDetails(const QColor& background, const QColor& pen,
                                                 const QVariant& compareValue)
{
    steps.append({ background, pen, compareValue });
}

void ColorChangeSubscription::applyValue(GUIObject& object, const QVariant& value)
{
    QColor background = baseBackground;
    QColor pen = basePen;
    bool ok = false;
    const double number = value.toDouble(&ok);
    // A value that is not a number keeps the base colours.
    if (ok) {
        double reached = 0.0;
        bool found = false;
        for (const ColorStep& step : qAsConst(steps)) {
            const double threshold = step.compareValue.toDouble();
            // The steps may come in any order: with 10, 50 and 20 and a value of 30, 10 is taken
            // first, then 20 replaces it. The found flag lets a first step below zero count
            // although reached starts at 0.
            if (threshold <= number && (!found || threshold >= reached)) {
                reached = threshold;
                found = true;
                background = step.background;
                pen = step.pen;
            }
        }
    }
    object.setBackgroundColor(background);
    object.setBorderColor(pen);
}

} // namespace orvan
