/*
 * Converts values to the type behind a tag's data type code. convert() is the main entry: numeric
 * codes go through a double, read by numberFromText() if the value is text, and fromDouble() then
 * rounds and limits it; Bool and String use Qt's own conversion. An invalid QVariant reports
 * failure.
 */
#include "tags/TagDataType.h"

#include <QLocale>
#include <QMetaType>

#include <cmath>
#include <limits>

namespace orvan {

namespace {

// Indexed by code, so the order must follow the Code enum, and isValid() relies on String being
// the last entry. BCD codes share the plain integer types: 8 gives UChar, as 2 does.
const int metaTypes[] = {
    QMetaType::UnknownType, // 0
    QMetaType::Bool,        // 1
    QMetaType::UChar,       // 2
    QMetaType::UShort,      // 3
    QMetaType::UInt,        // 4
    QMetaType::SChar,       // 5
    QMetaType::Short,       // 6
    QMetaType::Int,         // 7
    QMetaType::UChar,       // 8
    QMetaType::UShort,      // 9
    QMetaType::UInt,        // 10
    QMetaType::SChar,       // 11
    QMetaType::Short,       // 12
    QMetaType::Int,         // 13
    QMetaType::Float,       // 14
    QMetaType::Double,      // 15
    QMetaType::QString      // 16
};

template<typename T>
QVariant saturated(double value)
{
    const double low = double(std::numeric_limits<T>::min());
    const double high = double(std::numeric_limits<T>::max());
    // The limits are checked before the cast, since casting a double outside T's range is
    // undefined. For uchar, 300 gives 255 and -3.7 gives 0, while 2.5 rounds away from zero to 3.
    if (value <= low)
        return QVariant::fromValue<T>(std::numeric_limits<T>::min());
    if (value >= high)
        return QVariant::fromValue<T>(std::numeric_limits<T>::max());
    return QVariant::fromValue<T>(T(std::llround(value)));
}

} // namespace

bool TagDataType::isValid(unsigned int code)
{
    return code <= String;
}

bool TagDataType::isNumeric(unsigned int code)
{
    return code >= UInt8 && code <= Double;
}

bool TagDataType::isBcd(unsigned int code)
{
    return code >= UBcd8 && code <= SBcd32;
}

int TagDataType::metaType(unsigned int code)
{
    return isValid(code) ? metaTypes[code] : int(QMetaType::UnknownType);
}

QVariant TagDataType::fromDouble(double value, unsigned int code)
{
    const int type = metaType(code);
    if (type == QMetaType::Float)
        return QVariant::fromValue<float>(float(value));
    if (type == QMetaType::Double)
        return QVariant::fromValue<double>(value);
    // A NaN would fail both limit checks in saturated() and reach llround(), which has no defined
    // result for it.
    if (std::isnan(value))
        return QVariant();
    switch (type) {
    case QMetaType::UChar:
        return saturated<uchar>(value);
    case QMetaType::UShort:
        return saturated<ushort>(value);
    case QMetaType::UInt:
        return saturated<uint>(value);
    case QMetaType::SChar:
        return saturated<signed char>(value);
    case QMetaType::Short:
        return saturated<short>(value);
    case QMetaType::Int:
        return saturated<int>(value);
    default:
        return QVariant();
    }
}

double TagDataType::numberFromText(const QString& text, bool* ok)
{
    const QString trimmed = text.trimmed();
    QLocale plain = QLocale::c();
    plain.setNumberOptions(QLocale::RejectGroupSeparator);
    bool read = false;
    double number = plain.toDouble(trimmed, &read);
    // The C locale goes first, so "1.234" means the same on every panel. "1,234" fails there, as
    // its comma is a group separator, and becomes 1.234 only if the panel's locale has a decimal
    // comma.
    if (!read) {
        QLocale panel;
        panel.setNumberOptions(QLocale::RejectGroupSeparator);
        number = panel.toDouble(trimmed, &read);
    }
    *ok = read && std::isfinite(number);
    return *ok ? number : 0.0;
}

QVariant TagDataType::convert(const QVariant& value, unsigned int code)
{
    const int type = metaType(code);
    // Code 0 and codes above 16 have no type to convert to, so the value passes unchanged.
    if (type == QMetaType::UnknownType)
        return value;
    if (isNumeric(code)) {
        bool ok = false;
        const double number =
            value.userType() == QMetaType::QString ? numberFromText(value.toString(), &ok) : value.toDouble(&ok);
        return ok ? fromDouble(number, code) : QVariant();
    }
    // QVariant::convert() works in place and may alter the variant even when it fails, so a copy
    // is used and a failure returns a fresh invalid one.
    QVariant converted = value;
    if (!converted.convert(type))
        return QVariant();
    return converted;
}

} // namespace orvan
