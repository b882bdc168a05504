#pragma once

#include "tags/Subscription.h"

#include <QPointer>

#include <atomic>

namespace orvan {

class GUIObject;

// A subscription that drives a GUI object. Values may arrive on any thread; they are kept
// and applied on the GUI thread, the latest one once per frame, by GUISubscriptionManager
// (without such a manager, through the event loop of the subscription's thread).
class GUISubscription : public Subscription
{
    Q_OBJECT

public:
    GUISubscription(const QString& tagName, SubscriptionManager* manager, QObject* parent = nullptr);
    ~GUISubscription() override;

    void setGUIObject(GUIObject& object);
    GUIObject* getGUIObject() const;

    void update(const QVariant& value) override;
    // Applies the last value again, in its turn on the GUI thread, because something else the
    // object shows with it has changed. Any thread.
    void reapply();
    void updateValidity(bool valid) override;

    // Applies the latest value if one is waiting; GUI thread only.
    void applyPendingValue();
    bool hasPendingValue() const { return pending.load(); }

protected:
    // Applies one value to the object, on the GUI thread. The default hands it to the
    // object's setTagValue().
    virtual void applyValue(GUIObject& object, const QVariant& value);

private:
    QPointer<GUIObject> guiObject;
    std::atomic<bool> pending { false };
    std::atomic<bool> tagValid { true };
};

} // namespace orvan
