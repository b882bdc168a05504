#pragma once

#include <QCommandLineOption>
#include <QHostAddress>
#include <QString>

#include <memory>

class QCommandLineParser;

namespace orvan {

class Panel;
class RemoteView;

// The options of the remote view: --remote-view [ADDRESS:]PORT, where a VNC server of the panel
// window listens (only viewing; the loopback address when only a port is given), and
// --remote-web [ADDRESS:]PORT, where the browser page of that view is served, through which
// the tag server's write token also controls the panel.
class RemoteViewOptions
{
public:
    RemoteViewOptions();
    ~RemoteViewOptions();

    void addTo(QCommandLineParser& parser) const;
    // False, with the reason, for a value that is no [ADDRESS:]PORT.
    bool read(const QCommandLineParser& parser, QString& error);
    // Once the window is up. What cannot be served is a warning of the panel, which runs on.
    void start(Panel& panel, const QByteArray& writeToken);

private:
    QCommandLineOption viewOption;
    QCommandLineOption webOption;
    QHostAddress viewAddress;
    quint16 viewPort = 0;
    QHostAddress webAddress;
    quint16 webPort = 0;
    std::unique_ptr<RemoteView> remoteView;
};

} // namespace orvan
