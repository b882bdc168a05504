/*
 * Holds settings as key and value pairs in a vector, in first-set order, and searches them one by
 * one with case-sensitive comparison. setParameter keeps the keys unique, so a lookup can stop at
 * the first match.
 */
#include "devices/IODeviceConfiguration.h"

#include <algorithm>

namespace orvan {

IODeviceConfiguration::IODeviceConfiguration(const QString& deviceType)
    : deviceType(deviceType)
{
}

void IODeviceConfiguration::setParameter(const QString& key, const QString& value)
{
    auto it = std::find_if(entries.begin(), entries.end(),
                           [&key](const QPair<QString, QString>& entry) { return entry.first == key; });
    if (it != entries.end())
        it->second = value;
    else
        entries.append(qMakePair(key, value));
}

QString IODeviceConfiguration::parameter(const QString& key, const QString& defaultValue) const
{
    // A key set to an empty text returns that text, not the default; hasParameter also counts it
    // as present.
    for (const auto& entry : entries) {
        if (entry.first == key)
            return entry.second;
    }
    return defaultValue;
}

bool IODeviceConfiguration::hasParameter(const QString& key) const
{
    return std::any_of(entries.cbegin(), entries.cend(),
                       [&key](const QPair<QString, QString>& entry) { return entry.first == key; });
}

QMap<QString, QString> IODeviceConfiguration::parameters() const
{
    // QMap sorts by key, so the order of setting is lost here; keys() keeps it.
    QMap<QString, QString> map;
    for (const auto& entry : entries)
        map.insert(entry.first, entry.second);
    return map;
}

QStringList IODeviceConfiguration::keys() const
{
    QStringList list;
    list.reserve(entries.size());
    for (const auto& entry : entries)
        list.append(entry.first);
    return list;
}

} // namespace orvan
