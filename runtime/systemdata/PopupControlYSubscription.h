#pragma once

#include "PopupLinkedSubscription.h"

namespace orvan {

// Its tag gives the y position of the popup that its control subscription shows.
class PopupControlYSubscription : public PopupLinkedSubscription
{
    Q_OBJECT
public:
    PopupControlYSubscription(const QString& tagName, SubscriptionManager* manager, QObject* parent = nullptr);
};

} // namespace orvan
