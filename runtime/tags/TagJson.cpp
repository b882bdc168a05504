/*
 * Turns tag values and whole samples into JSON, either as a QJsonObject or as text assembled by
 * hand. Both forms share the same value and time conversions, so a number, a NaN or a time stamp
 * follows the same rules in either. The functions keep no state between calls.
 */
#include "tags/TagJson.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QLocale>

#include <cmath>

namespace orvan {

QJsonValue TagJson::value(const QVariant& value)
{
    // Integers pass through double and so are exact up to 2^53 in magnitude.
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

QByteArray TagJson::compactSample(const Tag::Sample& sample)
{
    // The keys in the order QJsonDocument writes them, numbers as it writes them.
    QByteArray text;
    text.reserve(96);
    text += "{\"quality\":\"";
    // Quality names are plain words, so they go in without escaping.
    text += Tag::qualityName(sample.quality).toLatin1();
    text += "\",\"time\":\"";
    text += time(sample.time).toLatin1();
    text += "\",\"value\":";
    const QJsonValue json = value(sample.value);
    switch (json.type()) {
    case QJsonValue::Double:
        // The shortest digits that read back as the same double: 0.1 is written as 0.1, not with
        // 17 digits.
        text += QByteArray::number(json.toDouble(), 'g', QLocale::FloatingPointShortest);
        break;
    case QJsonValue::Bool:
        text += json.toBool() ? "true" : "false";
        break;
    case QJsonValue::Null:
    case QJsonValue::Undefined:
        text += "null";
        break;
    default: {
        // QJsonDocument takes only an array or object at the top, so the value is wrapped in an
        // array for its escaping and the brackets are cut off: ["a"] becomes "a".
        const QByteArray wrapped = QJsonDocument(QJsonArray { json }).toJson(QJsonDocument::Compact);
        text += wrapped.mid(1, wrapped.size() - 2);
        break;
    }
    }
    text += '}';
    return text;
}

} // namespace orvan
