#pragma once

#include "gui/input/AbstractKeyboard.h"

namespace orvan {

// The text keyboard.
class Keyboard : public AbstractKeyboard
{
    Q_OBJECT

public:
    explicit Keyboard(QObject* parent = nullptr);

    // The text opens as it is: a text tag is not a number to format.
    void setTagValue(const QVariant& value) override;
};

} // namespace orvan
