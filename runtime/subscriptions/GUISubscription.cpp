#include "subscriptions/GUISubscription.h"

#include "gui/GUIObject.h"
#include "subscriptions/GUISubscriptionManager.h"

#include <QMetaObject>

namespace orvan {

// The types whose value goes straight to the object: a tag value display, the run state of
// an animation, the page of a multi-page (keypads and keyboards: EntrySubscription).
ORVAN_REGISTER_SUBSCRIPTION("dynamictag", GUISubscription)
ORVAN_REGISTER_SUBSCRIPTION("animationtrigger", GUISubscription)
ORVAN_REGISTER_SUBSCRIPTION("multipagelink", GUISubscription)

GUISubscription::GUISubscription(const QString& tagName, SubscriptionManager* manager, QObject* parent)
    : Subscription(tagName, manager, parent)
{
}

GUISubscription::~GUISubscription()
{
    detachFromTags();
    if (auto* guiManager = qobject_cast<GUISubscriptionManager*>(getManager()))
        guiManager->forgetPending(this);
    if (guiObject)
        guiObject->setSourceCurrent(this, true);
}

void GUISubscription::setGUIObject(GUIObject& object)
{
    guiObject = &object;
}

GUIObject* GUISubscription::getGUIObject() const
{
    return guiObject;
}

void GUISubscription::update(const QVariant& value)
{
    Subscription::update(value);
    reapply();
}

void GUISubscription::updateValidity(bool valid)
{
    tagValid = valid;
    reapply();
}

void GUISubscription::reapply()
{
    if (pending.exchange(true))
        return; // already waiting; the newest value is taken when applied
    if (auto* guiManager = qobject_cast<GUISubscriptionManager*>(getManager()))
        guiManager->markPending(this);
    else
        QMetaObject::invokeMethod(this, &GUISubscription::applyPendingValue, Qt::QueuedConnection);
}

void GUISubscription::applyPendingValue()
{
    if (!pending.exchange(false))
        return;
    if (!guiObject)
        return;
    const bool valid = tagValid.load();
    guiObject->setSourceCurrent(this, valid);
    guiObject->setTagValid(valid);
    if (valid)
        applyValue(*guiObject, getValue());
}

void GUISubscription::applyValue(GUIObject& object, const QVariant& value)
{
    object.setTagValue(value);
}

} // namespace orvan
