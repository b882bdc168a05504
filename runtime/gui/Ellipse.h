/*
 * A GUI object that lets the factory choose the layer-shape template.
 */
#pragma once

#include "gui/GUIObject.h"

namespace orvan {

class Ellipse : public GUIObject
{
    Q_OBJECT

public:
    explicit Ellipse(QObject* parent = nullptr);

    bool isLayerShape() const override { return true; }
};

} // namespace orvan
