/*
 * Runs an entry dialog from opening to the accepted text. open makes the item if there is none and
 * tells its "dialog" child to open; submit reads the text back from that child, lets acceptEntry
 * judge it and announces it. The child is looked up anew for each call, since the item can come
 * and go.
 */
#include "gui/AbstractKeyboard.h"

#include "gui/GUIFactory.h"
#include "logging/RuntimeLogging.h"

#include <QQuickItem>

namespace orvan {

AbstractKeyboard::AbstractKeyboard(QObject* parent)
    : GUIObject(parent)
{
}

void AbstractKeyboard::setTextFormatter(const TextFormatter& formatter)
{
    textFormatter = formatter;
}

void AbstractKeyboard::setHeader(const QString& text)
{
    if (header == text)
        return;
    header = text;
    emit headerChanged();
}

void AbstractKeyboard::setSubheader(const QString& text)
{
    if (subheader == text)
        return;
    subheader = text;
    emit headerChanged();
}

QString AbstractKeyboard::getEnteredText() const
{
    return enteredText;
}

void AbstractKeyboard::open()
{
    if (!getItem()) {
        GUIFactory* guiFactory = getFactory();
        if (!guiFactory) {
            qCWarning(gui) << "Entry dialog" << getName() << "has no factory to make its window";
            return;
        }
        // Without an item there is nothing to open, so `opened` is not emitted.
        if (!guiFactory->createItem(*this, getObjectParentItem()))
            return;
    }
    if (QObject* window = dialog())
        QMetaObject::invokeMethod(window, "open");
    emit opened();
}

void AbstractKeyboard::close()
{
    if (QObject* window = dialog())
        window->setProperty("visible", false);
}

// Formats with the formatter held at this moment; setting another one later does not rewrite
// currentValue.
void AbstractKeyboard::setTagValue(const QVariant& value)
{
    setCurrentValue(textFormatter.format(value));
}

void AbstractKeyboard::setCurrentValue(const QString& text)
{
    if (currentValue == text)
        return;
    currentValue = text;
    emit currentValueChanged();
}

void AbstractKeyboard::setVisibility(bool shown)
{
    if (visibility == shown)
        return;
    visibility = shown;
    emit visibilityChanged();
}

void AbstractKeyboard::submit()
{
    QObject* window = dialog();
    const QString text = window ? window->property("value").toString() : QString();
    if (!acceptEntry(text))
        return;
    // Stored before the signal, so that a slot on `submitted` can already call getEnteredText. A
    // refused text leaves the previous entry in place, and the dialog is not closed here.
    enteredText = text;
    emit submitted();
}

bool AbstractKeyboard::acceptEntry(const QString&) const
{
    return true;
}

QObject* AbstractKeyboard::dialog() const
{
    QQuickItem* root = getItem();
    if (!root)
        return nullptr;
    return root->findChild<QObject*>(QStringLiteral("dialog"));
}

} // namespace orvan
