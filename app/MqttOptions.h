#pragma once

#include "mqtt/MqttSettings.h"

#include <QCommandLineOption>

class QCommandLineParser;

namespace orvan {

class Panel;

// The options of the panel's MQTT connection: --mqtt URL names the broker and turns the
// connection on; --mqtt-settings FILE (INI, group [mqtt]) holds the rest:
//
//   client_id      default: the panel id
//   username       with password_file, a file readable by its owner only
//   ca_file        the CA certificates of an mqtts:// broker (default: the system's)
//   topic_prefix   default: orvan/<panel id>
//   publish        tag name patterns, comma-separated (default: *, every tag)
//   writable       tag name patterns the broker may write (default: none)
//   qos            0, 1 or 2 (default 0)
//   period_ms      a tag is sent at most once in this period (default 100)
class MqttOptions
{
public:
    MqttOptions();
    void addTo(QCommandLineParser& parser) const;
    // False, with the reason, for a URL or settings file that cannot be used.
    bool read(const QCommandLineParser& parser, const QString& projectDirectory, const QString& panelId,
              QString& error);
    // With --mqtt, the panel's runtime connects to the broker when it starts.
    void applyTo(Panel& panel) const;

    // The settings of a file, on top of the defaults for the panel id.
    static bool readSettingsFile(const QString& path, const QString& projectDirectory, MqttSettings& settings,
                                 QString& error);

private:
    QCommandLineOption urlOption;
    QCommandLineOption settingsOption;
    bool enabled = false;
    MqttSettings settings;
};

} // namespace orvan
