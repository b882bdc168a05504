#pragma once

#include "gui/Arc.h"

namespace orvan {

// A pie slice: the arc, a line to the connecting point and back to the start, filled.
class RoundArc : public Arc
{
    Q_OBJECT
    Q_PROPERTY(QPoint connectingPoint READ getConnectingPoint WRITE setConnectingPoint NOTIFY shapeChanged)

public:
    explicit RoundArc(QObject* parent = nullptr);

    void setConnectingCorner(Arc::Corner corner);
    void setConnectingPoint(const QPoint& point);
    Arc::Corner getConnectingCorner() const { return connectingCorner; }
    QPoint getConnectingPoint() const { return connectingPoint; }

private:
    Arc::Corner connectingCorner = TopLeft;
    QPoint connectingPoint;
};

} // namespace orvan
