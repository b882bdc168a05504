/*
 * Turns a broker URL into connection settings and compiles tag name patterns into regular
 * expressions.
 */
#include "MqttSettings.h"

#include <QUrl>

namespace orvan {

// Checks everything before writing tls, host or port, so a refused URL leaves the settings
// unchanged.
bool MqttSettings::setBrokerUrl(const QString& url, QString* error)
{
    const QUrl parsed(url, QUrl::StrictMode);
    const QString scheme = parsed.scheme();
    if (!parsed.isValid() || (scheme != QLatin1String("mqtt") && scheme != QLatin1String("mqtts"))
        || parsed.host().isEmpty() || !(parsed.path().isEmpty() || parsed.path() == QLatin1String("/"))) {
        *error = QStringLiteral("--mqtt wants mqtt://HOST[:PORT] or mqtts://HOST[:PORT], not ") + url;
        return false;
    }
    if (!parsed.password().isEmpty() || !parsed.userName().isEmpty()) {
        *error = QStringLiteral("--mqtt takes no user name or password; they belong in the --mqtt-settings file");
        return false;
    }
    tls = scheme == QLatin1String("mqtts");
    host = parsed.host();
    port = quint16(parsed.port(tls ? 8883 : 1883));
    return true;
}

TagNamePatterns::TagNamePatterns(const QStringList& patterns)
{
    // The converted expressions are anchored to the whole name: "pump*" matches "Pump1" but not
    // "oldpump1".
    for (const QString& pattern : patterns)
        expressions.append(QRegularExpression(QRegularExpression::wildcardToRegularExpression(pattern),
                                              QRegularExpression::CaseInsensitiveOption));
}

// One matching pattern is enough; an empty list matches nothing, so no tag is writable by default.
bool TagNamePatterns::matches(const QString& tagName) const
{
    for (const QRegularExpression& expression : expressions) {
        if (expression.match(tagName).hasMatch())
            return true;
    }
    return false;
}

} // namespace orvan
