/*
 * Checks keypad entries against optional limits. The limits in words and the refusal both rely on
 * hasLimits(), which parses the stored values at each call, so a changed limit counts from the
 * next check. An entry that passes here still has to pass the base class's check.
 */
#include "gui/input/Keypad.h"

#include "gui/GUIFactory.h"
#include "logging/RuntimeLogging.h"

#include "tags/TagDataType.h"

#include <QCoreApplication>
#include <QLocale>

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

bool Keypad::hasLimits(double* low, double* high) const
{
    bool minOk = false;
    bool maxOk = false;
    *low = TagDataType::numberFromText(min.toString(), &minOk);
    *high = TagDataType::numberFromText(max.toString(), &maxOk);
    // An equal or reversed pair counts as no limits: 0 and 0 restricts nothing, 0 and 100 does.
    return minOk && maxOk && *low < *high;
}

QString Keypad::getLimits() const
{
    double low = 0;
    double high = 0;
    if (!hasLimits(&low, &high))
        return QString();
    return QCoreApplication::translate("EntryDialog", "%1 to %2")
        .arg(QLocale().toString(low), QLocale().toString(high));
}

QString Keypad::refuseEntry(const QString& text) const
{
    bool ok = false;
    const double value = TagDataType::numberFromText(text, &ok);
    double low = 0;
    double high = 0;
    const bool limited = hasLimits(&low, &high);
    // Both bounds are included: with 0 to 100, 100 gets past this check and 100.5 is refused.
    if (ok && (!limited || (value >= low && value <= high)))
        return AbstractKeyboard::refuseEntry(text);
    if (limited)
        return QCoreApplication::translate("EntryDialog", "Enter a value from %1 to %2")
            .arg(QLocale().toString(low), QLocale().toString(high));
    return QCoreApplication::translate("EntryDialog", "Enter a number");
}

} // namespace orvan
