#include "gui/GUIObject.h"

#include "gui/DelayedItem.h"
#include "gui/GUIFactory.h"

#include <QMetaMethod>
#include <QQmlContext>
#include <QQuickItem>

namespace orvan {

GUIObject::GUIObject(QObject* parent)
    : QObject(parent)
{
}

GUIObject::~GUIObject()
{
    // The item binds to this object: it goes first, then its context (a child of ours).
    delete item.data();
}

// QColor::name() leaves out the alpha channel: the default black gives "#000000".
QString GUIObject::getBorderColorName() const
{
    return borderColor.name();
}

QQuickItem* GUIObject::getItem() const
{
    return item;
}

void GUIObject::setWidth(int value)
{
    if (width == value)
        return;
    width = value;
    emit widthChanged();
}

void GUIObject::setHeight(int value)
{
    if (height == value)
        return;
    height = value;
    emit heightChanged();
}

void GUIObject::setX(int value)
{
    if (x == value)
        return;
    x = value;
    emit xChanged();
}

void GUIObject::setY(int value)
{
    if (y == value)
        return;
    y = value;
    emit yChanged();
}

void GUIObject::setVisible(bool value)
{
    if (visible == value)
        return;
    visible = value;
    // A stand-in follows its object's visibility, and makes the template when first shown.
    if (delayed && item)
        item->setVisible(value);
    emit visibleChanged();
}

void GUIObject::setBackgroundColor(const QColor& color)
{
    if (backgroundColor == color)
        return;
    backgroundColor = color;
    emit backgroundColorChanged();
}

void GUIObject::setBorderColor(const QColor& color)
{
    if (borderColor == color)
        return;
    borderColor = color;
    emit borderColorChanged();
}

void GUIObject::setBlinkPeriod(int milliseconds)
{
    // A shorter period would only wake the GUI thread between frames it never shows.
    milliseconds = qMax(milliseconds, MinimumBlinkPeriod);
    // The comparison uses the raised value: with a period of 17 already set, a request for 5
    // becomes 17 and emits nothing.
    if (blinkPeriod == milliseconds)
        return;
    blinkPeriod = milliseconds;
    emit blinkPeriodChanged();
}

// Returns the state after the call, which is the requested value whether or not it changed.
bool GUIObject::setActive(bool value)
{
    if (active != value) {
        active = value;
        emit activeStateChanged();
    }
    return active;
}

void GUIObject::setObjectParentItem(QQuickItem* parentItem)
{
    // The parent is remembered as given, not the "placeholder" child that the item may go into. A
    // null parent is stored too, but leaves the item where it is.
    objectParentItem = parentItem;
    QQuickItem* location = childLocation(parentItem);
    if (item && location && item->parentItem() != location)
        item->setParentItem(location);
}

QQuickItem* GUIObject::childLocation(QQuickItem* parentItem)
{
    if (!parentItem)
        return nullptr;
    // Only the first child is checked, so a "placeholder" further down the list is not used and
    // the parent itself is returned.
    const QList<QQuickItem*> children = parentItem->childItems();
    if (!children.isEmpty() && children.first()->objectName() == QLatin1String("placeholder"))
        return children.first();
    return parentItem;
}

QQuickItem* GUIObject::getObjectParentItem() const
{
    return objectParentItem;
}

void GUIObject::setName(const QString& value)
{
    if (name == value)
        return;
    name = value;
    emit nameChanged();
}

QString GUIObject::getBackgroundColorName() const
{
    return backgroundColor.name();
}

void GUIObject::setZ(int value)
{
    if (z == value)
        return;
    z = value;
    emit zChanged();
}

void GUIObject::setBlink(bool value)
{
    if (blink == value)
        return;
    blink = value;
    emit blinkChanged();
}

void GUIObject::setBlinkSuspended(bool value)
{
    if (blinkSuspended == value)
        return;
    blinkSuspended = value;
    emit blinkSuspendedChanged();
}

// The two centre coordinates and the angle share one signal, so changing all three emits
// rotationChanged() three times.
void GUIObject::setRotateCenterX(qreal value)
{
    if (rotateCenterX == value)
        return;
    rotateCenterX = value;
    emit rotationChanged();
}

void GUIObject::setRotateCenterY(qreal value)
{
    if (rotateCenterY == value)
        return;
    rotateCenterY = value;
    emit rotationChanged();
}

void GUIObject::setRotateAngle(qreal value)
{
    if (rotateAngle == value)
        return;
    rotateAngle = value;
    emit rotationChanged();
}

void GUIObject::setTagValid(bool)
{
}

// Signals only when the overall state flips. If sources A and B go stale in turn, only A emits; if
// A then recovers, nothing is emitted until B does too. The pointers serve as keys and are not
// dereferenced.
void GUIObject::setSourceCurrent(const QObject* source, bool current)
{
    const bool wasCurrent = isTagCurrent();
    if (current)
        staleSources.remove(source);
    else
        staleSources.insert(source);
    if (isTagCurrent() != wasCurrent)
        emit tagCurrentChanged();
}

void GUIObject::setTagValue(const QVariant&)
{
}

// Reflects the connections at the moment of the call; no signal tells the template when they
// change.
bool GUIObject::isClickedUsed() const
{
    return isSignalConnected(QMetaMethod::fromSignal(&GUIObject::clicked));
}

bool GUIObject::isPressedUsed() const
{
    return isSignalConnected(QMetaMethod::fromSignal(&GUIObject::pressed));
}

bool GUIObject::isReleasedUsed() const
{
    return isSignalConnected(QMetaMethod::fromSignal(&GUIObject::released));
}

void GUIObject::press()
{
    emit pressed();
}

void GUIObject::release()
{
    emit released();
}

void GUIObject::setTemplate(GUIFactory* guiFactory, const QUrl& url)
{
    factory = guiFactory;
    templateUrl = url;
}

GUIFactory* GUIObject::getFactory() const
{
    return factory;
}

void GUIObject::setItem(QQuickItem* newItem, QQmlContext* newContext, bool isDelayed)
{
    // The old item is deleted here, also when the new one is null; passing the current item again
    // keeps it and updates only the context and the flag.
    if (item && item != newItem)
        delete item.data();
    item = newItem;
    context = newContext;
    delayed = isDelayed;
}

QQuickItem* GUIObject::getContentItem() const
{
    if (!item)
        return nullptr;
    if (!delayed)
        return item;
    auto* placeholder = qobject_cast<DelayedItem*>(item.data());
    return placeholder ? placeholder->getContent() : nullptr;
}

QQuickItem* GUIObject::findNamedItem(const QString& objectName) const
{
    QQuickItem* content = getContentItem();
    if (!content)
        return nullptr;
    // findChild() searches only descendants, so the content item itself is compared first.
    if (content->objectName() == objectName)
        return content;
    return content->findChild<QQuickItem*>(objectName);
}

} // namespace orvan
