#pragma once

#include "subscriptions/GUISubscription.h"

namespace orvan {

// Places a page link: the tag's value is its x ("xposition") or y ("yposition") in pixels,
// relative to the item it is on.
class PageLinkPositionSubscription : public GUISubscription
{
    Q_OBJECT

public:
    enum Axis { X, Y };

    PageLinkPositionSubscription(const QString& tagName, SubscriptionManager* manager, QObject* parent, Axis axis);

    Axis getAxis() const { return axis; }

protected:
    void applyValue(GUIObject& object, const QVariant& value) override;

private:
    const Axis axis;
};

} // namespace orvan
