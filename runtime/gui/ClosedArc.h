#pragma once

#include "gui/Arc.h"

namespace orvan {

// An arc closed by a straight line back to its start, filled.
class ClosedArc : public Arc
{
    Q_OBJECT

public:
    explicit ClosedArc(QObject* parent = nullptr);
};

} // namespace orvan
