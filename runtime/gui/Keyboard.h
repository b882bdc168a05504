#pragma once

#include "gui/AbstractKeyboard.h"

namespace orvan {

// The text keyboard.
class Keyboard : public AbstractKeyboard
{
    Q_OBJECT

public:
    explicit Keyboard(QObject* parent = nullptr);
};

} // namespace orvan
