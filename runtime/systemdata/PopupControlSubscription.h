#pragma once

#include "tags/Subscription.h"

#include <QMutex>

namespace orvan {

// Shows and hides a popup page by the value of its tag (not 0: shown, 0: hidden). The popup
// number and position come from the system data file or from the index and position
// subscriptions linked to it; a change of either while the popup is shown moves it there.
// The work is done by the scripts it sends.
class PopupControlSubscription : public Subscription
{
    Q_OBJECT
public:
    PopupControlSubscription(const QString& tagName, SubscriptionManager* manager,
                             QObject* parent = nullptr);
    ~PopupControlSubscription() override;

    // Thread-safe: the linked subscriptions call these from whichever thread updates them.
    void setIndex(int index);
    void setX(int x);
    void setY(int y);
    int getIndex() const;
    int getX() const;
    int getY() const;
    bool isShown() const;

    // The value the tag has when the subscription is added is the controller's idle state:
    // it shows nothing. Changes after it show or hide the popup.
    void update(const QVariant& value) override;

signals:
    void runCmd(const QString& script, const QString& condition);

private:
    enum Field { Index, X, Y };
    void setField(Field field, int value);

    mutable QMutex mutex;
    int index = 0;
    int x = 0;
    int y = 0;
    bool shown = false;
    bool seenFirst = false;
};

} // namespace orvan
