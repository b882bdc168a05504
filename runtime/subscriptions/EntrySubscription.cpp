/*
 * Passes the length of a text tag to the keyboard dialog as its entry limit once the tag is
 * attached; other tags and other objects are left alone.
 */
#include "subscriptions/EntrySubscription.h"

#include "gui/input/AbstractKeyboard.h"
#include "tags/SubscriptionFactory.h"
#include "tags/StringTag.h"

#include <QMetaObject>
#include <QPointer>

namespace orvan {

ORVAN_REGISTER_SUBSCRIPTION("keyboard", EntrySubscription)

EntrySubscription::EntrySubscription(const QString& tagName, SubscriptionManager* manager, QObject* parent)
    : GUISubscription(tagName, manager, parent)
{
}

void EntrySubscription::attachedTo(const Tag& tag)
{
    auto* text = qobject_cast<const StringTag*>(&tag);
    QPointer<AbstractKeyboard> dialog = qobject_cast<AbstractKeyboard*>(getGUIObject());
    if (!text || !dialog)
        return;
    const int length = int(text->getLength());
    // Runs in the dialog's thread, possibly later, so the lambda carries the length by value and
    // does not touch the tag.
    QMetaObject::invokeMethod(dialog, [dialog, length] {
        if (dialog)
            dialog->setMaxLength(length);
    });
}

} // namespace orvan
