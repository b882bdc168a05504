#pragma once

#include "gui/AbstractKeyboard.h"

#include <QVariant>

namespace orvan {

// The numeric keypad. Only a number is submitted, and only inside the limits when a
// lower limit below the upper one is set; anything else is refused with a warning, so the
// entry can go into a script as a number.
class Keypad : public AbstractKeyboard
{
    Q_OBJECT

public:
    explicit Keypad(QObject* parent = nullptr);

    void setMin(const QVariant& min);
    void setMax(const QVariant& max);
    QVariant getMin() const { return min; }
    QVariant getMax() const { return max; }

protected:
    bool acceptEntry(const QString& text) const override;

private:
    QVariant min;
    QVariant max;
};

} // namespace orvan
