#pragma once

#include "subscriptions/RangeSubscription.h"

namespace orvan {

// Sizes its object along one axis with the tag value, from nothing at the minimum to its
// drawn size at the maximum, keeping one edge (or the centre) where it was drawn.
class SizeSubscription : public RangeSubscription
{
    Q_OBJECT

public:
    // The edge that stays: top, bottom, left, right, or the centre.
    enum Position : int { Top = 0, Bottom = 1, Left = 2, Right = 3, Center = 4 };

    SizeSubscription(const QString& tagName, SubscriptionManager* manager, QObject* parent = nullptr);

    void setMaxSize(int pixels) { maxSize = pixels; }
    void setMinAxis(int coordinate) { minAxis = coordinate; }
    void setBasePosition(int position) { basePosition = position; }
    int getMaxSize() const { return maxSize; }
    int getMinAxis() const { return minAxis; }
    int getBasePosition() const { return basePosition; }
    bool isVertical() const { return vertical; }

protected:
    void setVertical(bool isVertical) { vertical = isVertical; }
    void applyValue(GUIObject& object, const QVariant& value) override;

private:
    int maxSize = 0;
    int minAxis = 0;
    int basePosition = Top;
    bool vertical = true;
};

// The "verticalsize" and "horizontalsize" subscriptions: the axis follows from the type.
class VerticalSizeSubscription : public SizeSubscription
{
    Q_OBJECT

public:
    VerticalSizeSubscription(const QString& tagName, SubscriptionManager* manager, QObject* parent = nullptr);
};

class HorizontalSizeSubscription : public SizeSubscription
{
    Q_OBJECT

public:
    HorizontalSizeSubscription(const QString& tagName, SubscriptionManager* manager, QObject* parent = nullptr);
};

} // namespace orvan
