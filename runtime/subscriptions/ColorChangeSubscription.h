#pragma once

#include "subscriptions/GUISubscription.h"

#include <QColor>
#include <QVector>

namespace orvan {

// Colours its object by the tag value in steps: each step has a fill, a border colour and a
// compare value. The step with the highest compare value not above the tag value wins (the
// later of equal ones); below every step the object has its base colours.
class ColorChangeSubscription : public GUISubscription
{
    Q_OBJECT

public:
    struct ColorStep
    {
        QColor background;
        QColor pen;
        QVariant compareValue;
    };

    ColorChangeSubscription(const QString& tagName, SubscriptionManager* manager, QObject* parent = nullptr);

    void appendColorDetails(const QColor& background, const QColor& pen, const QVariant& compareValue);
    void setBaseBackgroundColor(const QColor& color) { baseBackground = color; }
    void setBasePenColor(const QColor& color) { basePen = color; }
    QVector<ColorStep> getColorSteps() const { return steps; }
    QColor getBaseBackgroundColor() const { return baseBackground; }
    QColor getBasePenColor() const { return basePen; }

protected:
    void applyValue(GUIObject& object, const QVariant& value) override;

private:
    QVector<ColorStep> steps;
    QColor baseBackground;
    QColor basePen;
};

} // namespace orvan
