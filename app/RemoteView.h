#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <memory>

class QProcess;
class QQuickWindow;
class QTemporaryDir;

namespace orvan {

class VncServer;

// The panel window seen from elsewhere: its frames served by a VNC server on an address of the
// panel (viewers there only look), and, for a browser, websockify with the noVNC page in
// front of it. The page connects with a token in its URL (websockify's token plugin): "view"
// reaches the viewing server; the tag server's write token reaches the control socket, whose
// pointer becomes touches of the panel.
class RemoteView : public QObject
{
    Q_OBJECT

public:
    // Frames at most this often, however often the window renders.
    static constexpr int FrameIntervalMs = 50;
    // The token of the page's viewing connection; a write token is longer.
    static QString viewToken() { return QStringLiteral("view"); }
    // Whether a token can stand in the page's URL and websockify's token file as it is.
    static bool isUrlSafe(const QByteArray& token);

    explicit RemoteView(QQuickWindow* window, QObject* parent = nullptr);
    ~RemoteView() override;

    // Serves the window on address:port; false, with the reason, when it cannot listen.
    bool start(const QHostAddress& address, quint16 port, QString& error);
    // Runs websockify with the noVNC page on address:port (after start()). With a write token
    // that fits a URL, the page's viewer with that token also controls the panel.
    bool startWeb(const QHostAddress& address, quint16 port, const QByteArray& writeToken, QString& error);
    void stop();

private:
    void frameRendered();
    void sendFrame();
    void touch(const QPoint& position, bool pressed);
    bool writeTokenFile(const QByteArray& writeToken, QString& error);

    QPointer<QQuickWindow> window;
    std::unique_ptr<VncServer> server;
    std::unique_ptr<QTemporaryDir> privateDir;
    std::unique_ptr<QProcess> web;
    QHostAddress viewAddress;
    quint16 viewPort = 0;
    QTimer frameTimer;
    bool touching = false;
};

} // namespace orvan
