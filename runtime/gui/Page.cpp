#include "gui/Page.h"

#include "gui/GUIFactory.h"

namespace orvan {

ORVAN_REGISTER_GUI_OBJECT("page", Page, "Page")

Page::Page(QObject* parent)
    : GUIObject(parent)
{
    // A page is shown when the page manager opens it; until then the objects of a
    // delay-loaded page make no content.
    setVisible(false);
}

QQuickItem* Page::getItem() const
{
    if (QQuickItem* placeholder = findNamedItem(QStringLiteral("placeholder")))
        return placeholder;
    return GUIObject::getItem();
}

void Page::setSecurityLevel(int level)
{
    securityLevel = level;
}

void Page::setOpenScript(const QString& script)
{
    openScriptText = script;
}

void Page::setCloseScript(const QString& script)
{
    closeScriptText = script;
}

void Page::setScaleOriginX(qreal value)
{
    if (scaleOriginX == value)
        return;
    scaleOriginX = value;
    emit scaleChanged();
}

void Page::setScaleOriginY(qreal value)
{
    if (scaleOriginY == value)
        return;
    scaleOriginY = value;
    emit scaleChanged();
}

void Page::setScaleX(qreal value)
{
    if (scaleX == value)
        return;
    scaleX = value;
    emit scaleChanged();
}

void Page::setScaleY(qreal value)
{
    if (scaleY == value)
        return;
    scaleY = value;
    emit scaleChanged();
}

} // namespace orvan
