/*
 * A GUI object that is painted by a shape layer.
 */
#pragma once

#include "gui/GUIObject.h"

namespace orvan {

class Rectangle : public GUIObject
{
    Q_OBJECT

public:
    explicit Rectangle(QObject* parent = nullptr);

    bool isLayerShape() const override { return true; }
};

} // namespace orvan
