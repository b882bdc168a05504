#pragma once

#include "gui/input/AbstractKeyboard.h"

#include <QVariant>

namespace orvan {

// The numeric keypad. Only a finite number is submitted, and only inside the limits when a
// lower limit below the upper one is set; anything else is refused with the reason shown
// on the keypad.
class Keypad : public AbstractKeyboard
{
    Q_OBJECT
    Q_PROPERTY(QString limits READ getLimits CONSTANT)

public:
    explicit Keypad(QObject* parent = nullptr);

    void setMin(const QVariant& min);
    void setMax(const QVariant& max);
    QVariant getMin() const { return min; }
    QVariant getMax() const { return max; }
    // The limits in words ("0 to 100"); empty when there are none.
    QString getLimits() const;

protected:
    QString refuseEntry(const QString& text) const override;

private:
    bool hasLimits(double* low, double* high) const;

    QVariant min;
    QVariant max;
};

} // namespace orvan
