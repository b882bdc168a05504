/*
 * Collects the broker connection's settings from the command line and an optional INI file, then
 * registers start and stop steps with the panel's runtime. read() puts in defaults made from the
 * panel id, and readSettingsFile() lays the file's values over them. applyTo() connects nothing
 * itself: the bridge is created when the runtime runs the step. Without the URL option the
 * connection stays off and applyTo() does nothing.
 */
#include "MqttOptions.h"

#include "Panel.h"
#include "Runtime.h"
#include "ServerOptions.h"
#include "logging/RuntimeLogging.h"
#include "mqtt/MqttBridge.h"

#include <QCommandLineParser>
#include <QFileInfo>
#include <QSettings>

namespace orvan {

namespace {

QStringList patterns(const QVariant& value)
{
    // QSettings reads "a, b" as a list and "a" as a string.
    QStringList list;
    // Joining and splitting again treats both forms alike and drops blank entries: "a, ,b" gives a
    // and b. An absent key gives an empty list.
    for (const QString& pattern : value.toStringList().join(QLatin1Char(',')).split(QLatin1Char(','))) {
        if (!pattern.trimmed().isEmpty())
            list << pattern.trimmed();
    }
    return list;
}

} // namespace

MqttOptions::MqttOptions()
    : urlOption(QStringLiteral("mqtt"),
                QStringLiteral("Publish the tags to this MQTT broker and take writes from it: mqtt://host:port or mqtts://host:port."),
                QStringLiteral("url"))
    , settingsOption(QStringLiteral("mqtt-settings"),
                     QStringLiteral("INI file of the MQTT connection: client id, user, password file, CA file, topic prefix, tags published and writable, QoS, period."),
                     QStringLiteral("file"))
{
}

void MqttOptions::addTo(QCommandLineParser& parser) const
{
    parser.addOption(urlOption);
    parser.addOption(settingsOption);
}

bool MqttOptions::read(const QCommandLineParser& parser, const QString& projectDirectory, const QString& panelId,
                       QString& error)
{
    enabled = parser.isSet(urlOption);
    if (!enabled) {
        if (parser.isSet(settingsOption)) {
            error = QStringLiteral("--mqtt-settings needs --mqtt URL");
            return false;
        }
        return true;
    }
    // Set before the file is read, because readSettingsFile() uses the values already there as
    // fallbacks. Panel id "line1" gives client id "line1" and prefix "orvan/line1".
    settings.clientId = panelId;
    settings.topicPrefix = QStringLiteral("orvan/") + panelId;
    if (!settings.setBrokerUrl(parser.value(urlOption), &error))
        return false;
    return !parser.isSet(settingsOption)
           || readSettingsFile(parser.value(settingsOption), projectDirectory, settings, error);
}

// Fills settings as it goes, so after a false return they may be partly changed and should not be
// used.
bool MqttOptions::readSettingsFile(const QString& path, const QString& projectDirectory, MqttSettings& settings,
                                   QString& error)
{
    // QSettings treats a missing file as an empty one, so a mistyped path would otherwise pass
    // unnoticed with default values.
    if (!QFileInfo(path).isFile() || !QFileInfo(path).isReadable()) {
        error = QStringLiteral("the MQTT settings file cannot be read: ") + path;
        return false;
    }
    QSettings file(path, QSettings::IniFormat);
    file.beginGroup(QStringLiteral("mqtt"));
    // The fallback is for an absent key. A key present with no value gives an empty string, which
    // is why the client id is checked again below.
    auto text = [&](const char* key, const QString& fallback) {
        return file.value(QLatin1String(key), fallback).toString().trimmed();
    };
    // An absent key leaves ok true and takes the fallback; a key that is present must hold a whole
    // number within low and high, both included.
    auto number = [&](const char* key, int fallback, int low, int high, int& value) {
        bool ok = true;
        value = file.contains(QLatin1String(key)) ? file.value(QLatin1String(key)).toString().toInt(&ok) : fallback;
        if (!ok || value < low || value > high) {
            error = QStringLiteral("%1 in %2 wants a number from %3 to %4").arg(QLatin1String(key), path).arg(low).arg(high);
            return false;
        }
        return true;
    };
    settings.clientId = text("client_id", settings.clientId);
    settings.userName = text("username", QString());
    settings.caFile = text("ca_file", QString());
    settings.topicPrefix = text("topic_prefix", settings.topicPrefix);
    // "plant/a//" becomes "plant/a"; a prefix of slashes alone ends up empty and is refused below.
    while (settings.topicPrefix.endsWith(QLatin1Char('/')))
        settings.topicPrefix.chop(1);
    // '#' and '+' are MQTT's wildcards, which are valid in subscriptions but not in a topic that
    // is published to.
    if (settings.topicPrefix.isEmpty() || settings.topicPrefix.contains(QLatin1Char('#'))
        || settings.topicPrefix.contains(QLatin1Char('+'))) {
        error = QStringLiteral("topic_prefix in %1 must be a topic without wildcards").arg(path);
        return false;
    }
    // Assigned only when the key exists, so an absent key keeps the default patterns, while an
    // empty value publishes no tag by pattern. An absent writable key simply gives an empty list.
    if (file.contains(QStringLiteral("publish")))
        settings.publishPatterns = patterns(file.value(QStringLiteral("publish")));
    settings.writablePatterns = patterns(file.value(QStringLiteral("writable")));
    // The first number out of range stops the evaluation, so error names that key. The period may
    // run from 1 ms to one hour.
    if (!number("qos", 0, 0, 2, settings.qos) || !number("period_ms", 100, 1, 3600000, settings.periodMs))
        return false;
    const QString passwordFile = text("password_file", QString());
    if (!passwordFile.isEmpty()
        && !ServerOptions::readSecretFile(passwordFile, QStringLiteral("the MQTT password file"), projectDirectory,
                                          settings.password, error)) {
        // The inner reason is built into the new text before error is overwritten, so the message
        // names both the settings file and the cause.
        error = QStringLiteral("password_file in %1: %2").arg(path, error);
        return false;
    }
    if (settings.clientId.isEmpty()) {
        error = QStringLiteral("client_id in %1 must not be empty").arg(path);
        return false;
    }
    return true;
}

void MqttOptions::applyTo(Panel& panel) const
{
    if (!enabled)
        return;
    Runtime* runtime = panel.runtime();
    // The steps capture this copy and not the options object, so they do not depend on how long
    // that object lives.
    const MqttSettings copy = settings;
    runtime->addStep(QStringLiteral("mqtt"),
                     [runtime, copy] {
                         // The runtime is the bridge's parent and so owns it; the object name is
                         // how the stop step finds it again.
                         auto* bridge = new MqttBridge(*runtime->tagManager(), runtime->alarmManager(), copy, runtime);
                         bridge->setObjectName(QStringLiteral("mqtt"));
                         QString error;
                         // A failed start is logged as a warning and not passed on to the runtime.
                         if (!bridge->start(&error))
                             qCWarning(mqtt).noquote() << error;
                     },
                     [runtime] {
                         // Null when the start step has made no bridge; then there is nothing to
                         // stop.
                         if (auto* bridge = runtime->findChild<MqttBridge*>(QStringLiteral("mqtt"), Qt::FindDirectChildrenOnly))
                             bridge->stop();
                     });
}

} // namespace orvan
