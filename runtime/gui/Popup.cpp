/*
 * Puts child items into the dialog's childLocation instead of a page's placeholder, or into the
 * object's own item if that is not found.
 */
#include "gui/Popup.h"

#include "gui/GUIFactory.h"

namespace orvan {

ORVAN_REGISTER_GUI_OBJECT("popup", Popup, "Popup")

Popup::Popup(QObject* parent)
    : Page(parent)
{
}

QQuickItem* Popup::getItem() const
{
    if (QQuickItem* childLocation = findNamedItem(QStringLiteral("childLocation")))
        return childLocation;
    return GUIObject::getItem();
}

} // namespace orvan
