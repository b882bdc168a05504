#pragma once

#include "subscriptions/GUISubscription.h"

namespace orvan {

// One of a switch lamp's state tags: its value goes to the lamp's place of that index.
class LampStateSubscription : public GUISubscription
{
    Q_OBJECT

public:
    LampStateSubscription(const QString& tagName, SubscriptionManager* manager, QObject* parent = nullptr);

    void setIndex(int place) { index = place; }
    int getIndex() const { return index; }

protected:
    void applyValue(GUIObject& object, const QVariant& value) override;

private:
    int index = 0;
};

} // namespace orvan
