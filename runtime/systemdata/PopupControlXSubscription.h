#pragma once

#include "PopupLinkedSubscription.h"

namespace orvan {

// Its tag gives the x position of the popup that its control subscription shows.
class PopupControlXSubscription : public PopupLinkedSubscription
{
    Q_OBJECT
public:
    PopupControlXSubscription(const QString& tagName, SubscriptionManager* manager, QObject* parent = nullptr);
};

} // namespace orvan
