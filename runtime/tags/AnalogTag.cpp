#include "tags/AnalogTag.h"

#include "tags/TagDataType.h"

#include <QtGlobal>

namespace orvan {

AnalogTag::AnalogTag(const QString& name, unsigned int type, QVariant& initValue, bool save,
                     const QString& address, double engMin, double engMax, bool clipping,
                     bool scale, double factor, double offset, QObject* parent)
    : Tag(name, type, initValue, save, address, parent)
    , engineeringMin(engMin)
    , engineeringMax(engMax)
    , clip(clipping)
    , scaled(scale)
    , scaleFactor(factor)
    , scaleOffset(offset)
{
    applyInitValue();
}

QVariant AnalogTag::convertValue(const QVariant& value) const
{
    // An empty or reversed range (0 to 0 when the file gives none) clips nothing.
    const bool clipped = clip && engineeringMin < engineeringMax;
    if ((!clipped && !scaled) || !TagDataType::isNumeric(getType()))
        return Tag::convertValue(value);
    bool ok = false;
    double number = value.toDouble(&ok);
    if (!ok)
        return QVariant();
    if (clipped)
        number = qBound(engineeringMin, number, engineeringMax);
    // The data type is the raw value's in the device; a scaled tag holds the engineering
    // value, whose fraction the raw type would lose.
    return scaled ? QVariant(number) : TagDataType::fromDouble(number, getType());
}

} // namespace orvan
