#pragma once

#include "subscriptions/RangeSubscription.h"

namespace orvan {

// Turns its object about a centre (relative to its top-left corner) with the tag value, from
// 0 degrees at the minimum to the maximum angle at the maximum.
class RotateSubscription : public RangeSubscription
{
    Q_OBJECT

public:
    enum Direction : int { Clockwise = 0, Anticlockwise = 1 };

    RotateSubscription(const QString& tagName, SubscriptionManager* manager, QObject* parent = nullptr);

    void setCenterX(int x) { centerX = x; }
    void setCenterY(int y) { centerY = y; }
    void setMaxAngle(int degrees) { maxAngle = degrees; }
    void setDirection(int value) { direction = value; }
    int getCenterX() const { return centerX; }
    int getCenterY() const { return centerY; }
    int getMaxAngle() const { return maxAngle; }
    int getDirection() const { return direction; }

protected:
    void applyValue(GUIObject& object, const QVariant& value) override;

private:
    int centerX = 0;
    int centerY = 0;
    int maxAngle = 0;
    int direction = Clockwise;
};

} // namespace orvan
