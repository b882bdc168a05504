#pragma once

#include "gui/GUIObject.h"

namespace orvan {

// Holds the member objects of a group; members are placed relative to it.
class Group : public GUIObject
{
    Q_OBJECT

public:
    explicit Group(QObject* parent = nullptr);
    bool isContainer() const override { return true; }
    // A group of a page not shown yet is as cheap as its members: no template either.
    bool mayDelayContent() const override { return true; }
};

} // namespace orvan
