/*
 * Builds a single hash from key names to Qt key codes on the first call and returns a reference to
 * that same hash from then on. Lookups are case-sensitive: "Enter" is found, "enter" is not.
 */
#include "KeyCodes.h"

namespace orvan {

const QHash<QString, int>& keyCodesByName()
{
    // Initialisation of a static local runs once, even when several threads make the first call
    // together.
    static const QHash<QString, int> codes = [] {
        QHash<QString, int> table = {
            { QStringLiteral("Left"), Qt::Key_Left },
            { QStringLiteral("Up"), Qt::Key_Up },
            { QStringLiteral("Right"), Qt::Key_Right },
            { QStringLiteral("Down"), Qt::Key_Down },
            { QStringLiteral("Home"), Qt::Key_Home },
            { QStringLiteral("Backspace"), Qt::Key_Backspace },
            { QStringLiteral("Tab"), Qt::Key_Tab },
            { QStringLiteral("End"), Qt::Key_End },
            { QStringLiteral("Pageup"), Qt::Key_PageUp },
            { QStringLiteral("Pagedown"), Qt::Key_PageDown },
            { QStringLiteral("Insert"), Qt::Key_Insert },
            { QStringLiteral("Delete"), Qt::Key_Delete },
            { QStringLiteral("Capslock"), Qt::Key_CapsLock },
            { QStringLiteral("Enter"), Qt::Key_Return },
            { QStringLiteral("Space"), Qt::Key_Space },
            { QStringLiteral("ESC"), Qt::Key_Escape },
            { QStringLiteral("PrintScreen"), Qt::Key_Print },
            { QStringLiteral("ScrollLock"), Qt::Key_ScrollLock },
            { QStringLiteral("Pause"), Qt::Key_Pause },
            { QStringLiteral("/"), Qt::Key_division },
            { QStringLiteral("*"), Qt::Key_multiply },
            { QStringLiteral("-"), Qt::Key_Minus },
            { QStringLiteral("+"), Qt::Key_Plus },
            { QStringLiteral("NumPad."), Qt::Key_Period },
            { QStringLiteral("Clear"), Qt::Key_Clear },
        };
        // Qt numbers the digit keys consecutively, so "7" and "Numpad7" both give Qt::Key_0 + 7,
        // which is Qt::Key_7.
        for (int digit = 0; digit <= 9; ++digit) {
            table.insert(QString::number(digit), Qt::Key_0 + digit);
            table.insert(QStringLiteral("Numpad") + QString::number(digit), Qt::Key_0 + digit);
        }
        // Qt's codes for the letter keys equal the upper-case ASCII codes, so the character serves
        // as its own value: 'A' is 65, as is Qt::Key_A.
        for (char letter = 'A'; letter <= 'Z'; ++letter)
            table.insert(QString(QLatin1Char(letter)), letter);
        // Counting starts at 1, hence the - 1: "F12" gives Qt::Key_F1 + 11, which is Qt::Key_F12.
        for (int f = 1; f <= 12; ++f)
            table.insert(QStringLiteral("F") + QString::number(f), Qt::Key_F1 + f - 1);
        return table;
    }();
    return codes;
}

} // namespace orvan
