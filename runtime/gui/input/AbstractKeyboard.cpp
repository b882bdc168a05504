/*
 * Runs an entry dialog: it shows a value, takes a text and accepts or refuses it. The window is
 * made on the first open and found by its object name, and the text is read from its value
 * property on submit. A refusal is kept as a reason text until the next submit or open replaces or
 * clears it. Setters signal only real changes.
 */
#include "gui/input/AbstractKeyboard.h"

#include "gui/GUIFactory.h"
#include "logging/RuntimeLogging.h"

#include <QCoreApplication>
#include <QQuickItem>

namespace orvan {

AbstractKeyboard::AbstractKeyboard(QObject* parent)
    : GUIObject(parent)
{
}

void AbstractKeyboard::setTextFormatter(const TextFormatter& formatter)
{
    // The value already shown keeps its old text; the new formatter applies from the next
    // setTagValue.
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
        if (!guiFactory->createItem(*this, getObjectParentItem()))
            return;
    }
    // A reason left from the last entry must not show in the reopened dialog.
    clearRefusal();
    if (QObject* window = dialog())
        QMetaObject::invokeMethod(window, "open");
    emit opened();
}

void AbstractKeyboard::close()
{
    if (QObject* window = dialog())
        window->setProperty("visible", false);
}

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

bool AbstractKeyboard::submit()
{
    QObject* window = dialog();
    const QString text = window ? window->property("value").toString() : QString();
    const QString reason = refuseEntry(text);
    // An accepted entry has an empty reason, so this also clears an earlier refusal.
    if (refusal != reason) {
        refusal = reason;
        emit refusalChanged();
    }
    if (!reason.isEmpty()) {
        qCInfo(gui).noquote() << "Entry of" << getName() << "refused:" << reason;
        return false;
    }
    // Set before the signal, so receivers can read it through getEnteredText; a refused entry
    // leaves the last accepted text in place.
    enteredText = text;
    emit submitted();
    return true;
}

void AbstractKeyboard::clearRefusal()
{
    if (refusal.isEmpty())
        return;
    refusal.clear();
    emit refusalChanged();
}

void AbstractKeyboard::setMaxLength(int length)
{
    if (maxLength == length)
        return;
    maxLength = length;
    emit maxLengthChanged();
}

QString AbstractKeyboard::refuseEntry(const QString& text) const
{
    // A limit of 0 or less means no limit. With a limit of 5, five characters pass and six are
    // refused.
    if (maxLength > 0 && text.size() > maxLength)
        return QCoreApplication::translate("EntryDialog", "Enter at most %n characters", nullptr, maxLength);
    return QString();
}

QObject* AbstractKeyboard::dialog() const
{
    QQuickItem* root = getItem();
    if (!root)
        return nullptr;
    return root->findChild<QObject*>(QStringLiteral("dialog"));
}

} // namespace orvan
