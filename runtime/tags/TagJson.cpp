#include "tags/TagJson.h"

#include <cmath>

namespace orvan {

QJsonValue TagJson::value(const QVariant& value)
{
    switch (value.userType()) {
    case QMetaType::Bool:
        return value.toBool();
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Float:
    case QMetaType::Double: {
        const double number = value.toDouble();
        return std::isfinite(number) ? QJsonValue(number) : QJsonValue(QJsonValue::Null);
    }
    case QMetaType::QString:
        return value.toString();
    default:
        return QJsonValue::fromVariant(value);
    }
}

QString TagJson::time(const QDateTime& time)
{
    return time.toUTC().toString(Qt::ISODateWithMs);
}

QJsonObject TagJson::sample(const Tag::Sample& sample)
{
    return QJsonObject { { QStringLiteral("value"), value(sample.value) },
                         { QStringLiteral("quality"), Tag::qualityName(sample.quality) },
                         { QStringLiteral("time"), time(sample.time) } };
}

} // namespace orvan
