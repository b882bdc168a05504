#pragma once

#include "PopupLinkedSubscription.h"

namespace orvan {

// Its tag gives the number of the popup that its control subscription shows.
class PopupIndexSubscription : public PopupLinkedSubscription
{
    Q_OBJECT
public:
    PopupIndexSubscription(const QString& tagName, SubscriptionManager* manager, QObject* parent = nullptr);
};

} // namespace orvan
