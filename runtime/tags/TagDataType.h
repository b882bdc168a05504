#pragma once

#include <QVariant>

namespace orvan {

// The tag data type codes 0 to 16: their value type, and the numeric (2 to 15) and BCD (8 to 13)
// sets. The tables are built once and only read afterwards.
class TagDataType
{
public:
    enum Code : unsigned int {
        Unknown = 0,
        Bool = 1,
        UInt8 = 2,
        UInt16 = 3,
        UInt32 = 4,
        Int8 = 5,
        Int16 = 6,
        Int32 = 7,
        UBcd8 = 8,
        UBcd16 = 9,
        UBcd32 = 10,
        SBcd8 = 11,
        SBcd16 = 12,
        SBcd32 = 13,
        Float = 14,
        Double = 15,
        String = 16
    };

    static bool isValid(unsigned int code);
    static bool isNumeric(unsigned int code);
    static bool isBcd(unsigned int code);
    // QMetaType::UnknownType for a code outside the table.
    static int metaType(unsigned int code);

    // The value as the code's type, or an invalid QVariant when it cannot be converted.
    // Numbers are rounded to integer types and saturate at the type's range instead of
    // wrapping; a NaN never becomes an integer. A text for a numeric type is read by
    // numberFromText.
    static QVariant convert(const QVariant& value, unsigned int code);
    // The finite number a text means: a plain number ("010", "0012.5", "1e3") with a decimal
    // point, or one with the decimal comma of the panel's locale where it uses one. Group
    // separators, NaN and infinities are refused (ok false, 0 returned).
    static double numberFromText(const QString& text, bool* ok);
    // A number as the code's type; the code must be numeric.
    static QVariant fromDouble(double value, unsigned int code);
};

} // namespace orvan
