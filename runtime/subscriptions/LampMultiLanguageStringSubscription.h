#pragma once

#include "subscriptions/MultiLanguageStringColumnSubscription.h"

namespace orvan {

// Follows the language selector tag for the text of one state of a switch lamp.
class LampMultiLanguageStringSubscription : public MultiLanguageStringColumnSubscription
{
    Q_OBJECT

public:
    LampMultiLanguageStringSubscription(const QString& tagName, SubscriptionManager* manager,
                                        QObject* parent = nullptr);

    void setStateIndex(int state) { stateIndex = state; }
    int getStateIndex() const { return stateIndex; }

protected:
    void applyValue(GUIObject& object, const QVariant& value) override;

private:
    int stateIndex = 0;
};

} // namespace orvan
