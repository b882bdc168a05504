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
    if (!clip || !TagDataType::isNumeric(getType()) || !(engineeringMin < engineeringMax))
        return Tag::convertValue(value);
    bool ok = false;
    const double number = value.toDouble(&ok);
    if (!ok)
        return QVariant();
    return TagDataType::fromDouble(qBound(engineeringMin, number, engineeringMax), getType());
}

} // namespace orvan
