#pragma once

#include "tags/Tag.h"

#include <QJsonObject>
#include <QJsonValue>

namespace orvan {

// The form tag values take in the JSON messages of the panel's servers.
class TagJson
{
public:
    // Every number type as a JSON number (8- and 16-bit integers and BCD values too), a bool
    // as a bool, a string as a string. A NaN or infinity has no JSON form and becomes null.
    static QJsonValue value(const QVariant& value);
    // ISO 8601 in UTC with milliseconds, as "2027-01-01T03:52:00.123Z".
    static QString time(const QDateTime& time);
    // {"value": ..., "quality": "good"|"stale"|"bad", "time": "..."}
    static QJsonObject sample(const Tag::Sample& sample);
    // The same as compact JSON text, written directly: a message per tag change is the
    // common case of the servers and the MQTT bridge.
    static QByteArray compactSample(const Tag::Sample& sample);
};

} // namespace orvan
