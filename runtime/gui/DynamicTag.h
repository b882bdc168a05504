#pragma once

#include "gui/Text.h"
#include "gui/TextFormatter.h"

#include <QBasicTimer>
#include <QElapsedTimer>

namespace orvan {

// Shows a tag value written by its text formatter; the initial text stays until a value
// arrives. While the value is not valid (its device offline), the last value shows with how
// long it has not been current, "12.5 (3 min)"; dashes when there was none.
class DynamicTag : public Text
{
    Q_OBJECT

public:
    explicit DynamicTag(QObject* parent = nullptr);

    void setTextFormatter(const TextFormatter& formatter);
    TextFormatter getTextFormatter() const { return textFormatter; }
    void setTagValue(const QVariant& value) override;
    void setTagValid(bool valid) override;

    // How long a value has not been current, in the unit an operator reads at a glance.
    static QString ageText(qint64 seconds);

protected:
    void timerEvent(QTimerEvent* event) override;

private:
    void showNotCurrent();

    TextFormatter textFormatter;
    bool tagValid = true;
    QVariant lastValue;
    // Since the value stopped being current; the age shown is renewed every second meanwhile.
    QElapsedTimer notCurrentFor;
    QBasicTimer ageTimer;
};

} // namespace orvan
