#include "DataLoggerTagFormat.h"

namespace orvan {

namespace {

// The decimals come from the data logger file; more than a double holds would only be zeros,
// and a count near INT_MAX makes Qt's number formatting abort.
constexpr int MaximumDecimals = 64;

} // namespace

DataLoggerTagFormat::DataLoggerTagFormat(int decimals, bool hex, QMetaType::Type type, QObject* parent)
    : QObject(parent)
    , decimals(decimals)
    , hex(hex)
    , type(type)
{
}

QString DataLoggerTagFormat::toText(const QVariant& value) const
{
    if (!value.isValid())
        return QString();
    switch (type) {
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    case QMetaType::QString:
        return value.toString();
    case QMetaType::Float:
    case QMetaType::Double:
        return QString::number(value.toDouble(), 'f', qBound(0, decimals, MaximumDecimals));
    case QMetaType::UChar:
    case QMetaType::UShort:
    case QMetaType::UInt:
        if (hex)
            return QString::number(value.toULongLong(), 16).toUpper();
        return QString::number(value.toULongLong());
    case QMetaType::SChar:
    case QMetaType::Short:
    case QMetaType::Int:
        if (hex)
            return QString::number(value.toLongLong(), 16).toUpper();
        return QString::number(value.toLongLong());
    default:
        return value.toString();
    }
}

} // namespace orvan
