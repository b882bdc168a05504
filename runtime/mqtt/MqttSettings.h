#pragma once

#include <QByteArray>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QVector>

namespace orvan {

// How the panel talks to an MQTT broker: where the broker is, who the panel is there, the
// topics it uses, and which tags it publishes and lets the broker write.
struct MqttSettings
{
    QString host;
    quint16 port = 1883;
    bool tls = false;
    QString caFile;
    QString clientId;
    QString userName;
    QByteArray password;
    // Topics are "<prefix>/tags/<tag>", "<prefix>/status", "<prefix>/alarms",
    // "<prefix>/write/<tag>" and "<prefix>/write-result/<tag>".
    QString topicPrefix;
    // Name patterns with * and ?, matched against the lower-case tag names.
    QStringList publishPatterns = { QStringLiteral("*") };
    QStringList writablePatterns;
    int qos = 0;
    // A tag is published at most once in this period; changes within it are coalesced.
    int periodMs = 100;
    int keepAliveSeconds = 30;

    // Parses "mqtt://host[:port]" or "mqtts://host[:port]"; false with the reason.
    bool setBrokerUrl(const QString& url, QString* error);

};

// Name patterns with * and ?, compiled once, matched case-insensitively.
class TagNamePatterns
{
public:
    explicit TagNamePatterns(const QStringList& patterns);
    bool matches(const QString& tagName) const;

private:
    QVector<QRegularExpression> expressions;
};

} // namespace orvan
