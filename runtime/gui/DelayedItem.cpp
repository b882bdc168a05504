#include "gui/DelayedItem.h"

#include "gui/GUIFactory.h"
#include "gui/GUIObject.h"

namespace orvan {

DelayedItem::DelayedItem(GUIObject& object)
    : object(object)
{
    // Later changes come from GUIObject::setVisible, without a connection per object.
    setVisible(object.isVisible());
}

QUrl DelayedItem::getUrl() const
{
    return object.getTemplateUrl();
}

void DelayedItem::itemChange(ItemChange change, const ItemChangeData& data)
{
    QQuickItem::itemChange(change, data);
    // Sent whenever the item's effective visibility changes: parent shown or object shown.
    if (change == ItemVisibleHasChanged && data.boolValue)
        load();
}

void DelayedItem::load()
{
    if (loaded || !object.getFactory())
        return;
    loaded = true;
    const QList<QQuickItem*> members = childItems();
    content = object.getFactory()->createContent(object, this);
    if (!content)
        return;
    // A container's members waited here; they go into its template, in their order, as they
    // would have gone had it been made at once.
    for (QQuickItem* member : members)
        member->setParentItem(content);
    emit contentChanged();
}

} // namespace orvan
