/*
 * Decides whether a typed entry may be submitted: it must first look like a plain decimal number,
 * then lie within the limits if both are usable.
 */
#include "gui/Keypad.h"

#include "gui/GUIFactory.h"
#include "logging/RuntimeLogging.h"

#include <QRegularExpression>

namespace orvan {

ORVAN_REGISTER_GUI_OBJECT("keypad", Keypad, "Keypad")

Keypad::Keypad(QObject* parent)
    : AbstractKeyboard(parent)
{
}

void Keypad::setMin(const QVariant& value)
{
    min = value;
}

void Keypad::setMax(const QVariant& value)
{
    max = value;
}

bool Keypad::acceptEntry(const QString& text) const
{
    // Takes "-5", "5." and ".5", but not an empty entry, "+5" or "1e3".
    static const QRegularExpression number(QStringLiteral("^-?(\\d+\\.?\\d*|\\.\\d+)$"));
    if (!number.match(text).hasMatch()) {
        qCWarning(gui).noquote() << "Keypad entry" << text << "is not a number; not written";
        return false;
    }
    bool minOk = false;
    bool maxOk = false;
    const double low = min.toDouble(&minOk);
    const double high = max.toDouble(&maxOk);
    const double value = text.toDouble();
    // Both limits are themselves allowed. With 0 and 0, or one limit not a number, no range
    // applies.
    if (minOk && maxOk && low < high && (value < low || value > high)) {
        qCWarning(gui).noquote() << "Keypad entry" << text << "is outside" << min.toString() << "to"
                                 << max.toString() << "; not written";
        return false;
    }
    return true;
}

} // namespace orvan
