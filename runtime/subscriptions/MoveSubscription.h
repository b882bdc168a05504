#pragma once

#include "subscriptions/RangeSubscription.h"

namespace orvan {

// Moves its object along one axis with the tag value: at the minimum the object stands where
// it was drawn, at the maximum "distance" pixels further down, up, right or left.
class MoveSubscription : public RangeSubscription
{
    Q_OBJECT

public:
    // Which way a rising value moves the object: from the top down, from the bottom up, from
    // the left to the right, from the right to the left.
    enum Position : int { Top = 0, Bottom = 1, Left = 2, Right = 3 };

    MoveSubscription(const QString& tagName, SubscriptionManager* manager, QObject* parent = nullptr);

    void setDistance(int pixels) { distance = pixels; }
    void setMinAxis(int coordinate) { minAxis = coordinate; }
    void setBasePosition(int position) { basePosition = position; }
    int getDistance() const { return distance; }
    int getMinAxis() const { return minAxis; }
    int getBasePosition() const { return basePosition; }

protected:
    void applyValue(GUIObject& object, const QVariant& value) override;

private:
    int distance = 0;
    int minAxis = 0;
    int basePosition = Top;
};

} // namespace orvan
