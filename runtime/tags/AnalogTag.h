#pragma once

#include "tags/Tag.h"

namespace orvan {

// A numeric tag (type codes 2 to 15) with its engineering range and scaling. With clipping,
// written values are held inside [engMin, engMax] (when that range is not empty). The value
// is the engineering value; factor and offset give engineering = raw * factor + offset. A
// scaled tag holds it as a double, since the data type is that of the raw value.
class AnalogTag : public Tag
{
    Q_OBJECT

public:
    AnalogTag(const QString& name, unsigned int type, QVariant& initValue, bool save,
              const QString& address, double engMin, double engMax, bool clipping, bool scale,
              double factor, double offset, QObject* parent = nullptr);

    double engMin() const { return engineeringMin; }
    double engMax() const { return engineeringMax; }
    bool clipping() const { return clip; }
    bool scale() const { return scaled; }
    double factor() const { return scaleFactor; }
    double offset() const { return scaleOffset; }

    double getEngMin() const { return engineeringMin; }
    double getEngMax() const { return engineeringMax; }
    bool isClipping() const { return clip; }
    bool isScale() const { return scaled; }
    double getFactor() const { return scaleFactor; }
    double getOffset() const { return scaleOffset; }

protected:
    QVariant convertValue(const QVariant& value) const override;

private:
    const double engineeringMin;
    const double engineeringMax;
    const bool clip;
    const bool scaled;
    const double scaleFactor;
    const double scaleOffset;
};

} // namespace orvan
