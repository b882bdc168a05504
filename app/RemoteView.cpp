/*
 * Serves the panel window as a stream of images and turns the pointer the server reports into
 * mouse events for that window. A rendered frame starts a timer, whose timeout grabs the window
 * and hands the image to the server. start() has to succeed before startWeb(), which needs the
 * running server and its stored address and port for the token file websockify reads. stop() takes
 * both down, and the destructor goes through it.
 */
#include "RemoteView.h"

#include "VncServer.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QMouseEvent>
#include <QProcess>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QScreen>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <algorithm>

#include <signal.h>
#include <sys/prctl.h>

namespace orvan {

Q_DECLARE_LOGGING_CATEGORY(remoteView)

namespace {

const char novncDirectory[] = "/usr/share/novnc";

// websockify ends with the panel, even when the panel is killed.
class ChildProcess : public QProcess
{
protected:
    // Runs in the child between fork and exec, so only async-signal-safe calls belong here; the
    // death signal stays set across the exec.
    void setupChildProcess() override { prctl(PR_SET_PDEATHSIG, SIGTERM); }
};

QString endpoint(const QHostAddress& address, quint16 port)
{
    const QString host = address.protocol() == QAbstractSocket::IPv6Protocol
            ? QLatin1Char('[') + address.toString() + QLatin1Char(']') : address.toString();
    return host + QLatin1Char(':') + QString::number(port);
}

// Where websockify reaches a server listening on address: a wildcard is reached on loopback.
QHostAddress reachable(const QHostAddress& address)
{
    if (address == QHostAddress::AnyIPv4 || address == QHostAddress::Any)
        return QHostAddress(QHostAddress::LocalHost);
    if (address == QHostAddress::AnyIPv6)
        return QHostAddress(QHostAddress::LocalHostIPv6);
    return address;
}

} // namespace

// These characters need no percent-encoding in a URL, and a colon, blank or line end, which would
// break up a line of the token file, is refused. An empty token passes, so startWeb() tests for
// that separately.
bool RemoteView::isUrlSafe(const QByteArray& token)
{
    return std::all_of(token.cbegin(), token.cend(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_'
                || c == '.' || c == '~';
    });
}

RemoteView::RemoteView(QQuickWindow* window, QObject* parent)
    : QObject(parent)
    , window(window)
{
    frameTimer.setSingleShot(true);
    frameTimer.setInterval(FrameIntervalMs);
    connect(&frameTimer, &QTimer::timeout, this, &RemoteView::sendFrame);
}

RemoteView::~RemoteView()
{
    stop();
}

bool RemoteView::start(const QHostAddress& address, quint16 port, QString& error)
{
    if (!window) {
        error = QStringLiteral("the remote view has no window to serve");
        return false;
    }
    server = std::make_unique<VncServer>();
    // The server works in device pixels: a window of 800x480 at a ratio of 2 is served as
    // 1600x960. touch() divides by the same ratio.
    const QSize size = window->size() * window->devicePixelRatio();
    if (!server->listen(address, port, size, error)) {
        server.reset();
        return false;
    }
    connect(server.get(), &VncServer::pointer, this, &RemoteView::touch, Qt::QueuedConnection);
    connect(window, &QQuickWindow::frameSwapped, this, &RemoteView::frameRendered);
    viewAddress = address;
    viewPort = port;
    server->start();
    // Sends a first picture at once, since a window with nothing to redraw may not swap a frame
    // for a long time.
    sendFrame();
    return true;
}

bool RemoteView::writeTokenFile(const QByteArray& writeToken, QString& error)
{
    QFile tokens(privateDir->filePath(QStringLiteral("tokens")));
    if (!tokens.open(QIODevice::WriteOnly)) {
        error = QStringLiteral("the remote view's token file cannot be written");
        return false;
    }
    tokens.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    tokens.write(viewToken().toLatin1() + ": " + endpoint(reachable(viewAddress), viewPort).toLatin1() + '\n');
    if (!writeToken.isEmpty())
        tokens.write(writeToken + ": unix_socket:" + QFile::encodeName(privateDir->filePath(QStringLiteral("control"))) + '\n');
    return true;
}

bool RemoteView::startWeb(const QHostAddress& address, quint16 port, const QByteArray& writeToken, QString& error)
{
    const QString websockify = QStandardPaths::findExecutable(QStringLiteral("websockify"));
    if (!server || websockify.isEmpty() || !QFileInfo(QLatin1String(novncDirectory) + QLatin1String("/vnc_lite.html")).isFile()) {
        error = QStringLiteral("the browser side of the remote view needs websockify and noVNC (Debian packages websockify, novnc)");
        return false;
    }
    // The token file and the control socket lie in a folder only this user can open.
    privateDir = std::make_unique<QTemporaryDir>(QDir(QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation))
                                                         .filePath(QStringLiteral("orvan-hmi-remote-XXXXXX")));
    if (!privateDir->isValid()) {
        error = QStringLiteral("the remote view's private folder cannot be made");
        return false;
    }
    QByteArray controlToken = writeToken;
    if (!controlToken.isEmpty() && !isUrlSafe(controlToken)) {
        qCWarning(remoteView, "Remote view: the server token has characters other than letters, digits and -._~, "
                              "so it cannot stand in the page's URL; the page only views");
        controlToken.clear();
    }
    // The control socket and the token file come before websockify is started, so both are there
    // for its first connection.
    if (!controlToken.isEmpty() && !server->listenControl(privateDir->filePath(QStringLiteral("control")), error))
        return false;
    if (!writeTokenFile(controlToken, error))
        return false;

    web = std::make_unique<ChildProcess>();
    web->setProcessChannelMode(QProcess::MergedChannels);
    // Its request lines carry the page's path, and with it the token: that never reaches a log.
    connect(web.get(), &QProcess::readyRead, this, [this, controlToken] {
        const QByteArray output = web->readAll();
        for (QByteArray line : output.split('\n')) {
            if (!controlToken.isEmpty())
                line.replace(controlToken, "<write token>");
            if (!line.trimmed().isEmpty())
                qCDebug(remoteView, "websockify: %s", line.constData());
        }
    });
    connect(web.get(), QOverload<int, QProcess::ExitStatus>::of(&QProcess::finished), this, [](int code) {
        qCWarning(remoteView, "Remote view: websockify ended with status %d; the page cannot be reached", code);
    });
    web->start(websockify, { QStringLiteral("--web"), QLatin1String(novncDirectory),
                             QStringLiteral("--token-plugin"), QStringLiteral("TokenFile"),
                             QStringLiteral("--token-source"), privateDir->filePath(QStringLiteral("tokens")),
                             endpoint(address, port) });
    if (!web->waitForStarted()) {
        error = QStringLiteral("websockify could not be started: ") + web->errorString();
        web.reset();
        return false;
    }
    return true;
}

void RemoteView::stop()
{
    if (web) {
        // Disconnected first, so that this intended end does not log the warning of the finished
        // handler.
        web->disconnect(this);
        web->terminate();
        if (!web->waitForFinished(3000))
            web->kill();
        web->waitForFinished(1000);
        web.reset();
    }
    // Goes after websockify, which connects to it.
    if (server) {
        server->disconnect(this);
        server.reset();
    }
    frameTimer.stop();
    // Comes last, as deleting the object removes the folder with the token file and the control
    // socket.
    privateDir.reset();
}

void RemoteView::frameRendered()
{
    // A running timer is left alone: restarted by each frame, it would never run out while the
    // window renders every 16 ms. Frames at 0, 16 and 33 ms thus lead to one grab at about 50 ms,
    // which shows the latest state.
    if (!frameTimer.isActive())
        frameTimer.start();
}

void RemoteView::sendFrame()
{
    if (!window || !server)
        return;
    // The software scene graph draws into the window's backing store, which the screen reads
    // back as it is without a render of its own (on the offscreen platform the window cannot
    // grab itself).
    const bool software = window->rendererInterface()->graphicsApi() == QSGRendererInterface::Software;
    const QImage image = software && window->screen() ? window->screen()->grabWindow(window->winId()).toImage()
                                                      : window->grabWindow();
    // A failed grab is dropped, and no empty image replaces the last frame.
    if (!image.isNull())
        server->setFrame(image);
}

void RemoteView::touch(const QPoint& position, bool pressed)
{
    if (!window)
        return;
    const QPointF local = QPointF(position) / window->devicePixelRatio();
    // The server reports only a position and whether the pointer is down; touching holds the
    // previous state. Up to down is a press, down to down a move, down to up a release, and up to
    // up is ignored below, so hovering does not reach the window.
    const QEvent::Type type = !pressed ? QEvent::MouseButtonRelease
            : touching ? QEvent::MouseMove : QEvent::MouseButtonPress;
    if (type == QEvent::MouseButtonRelease && !touching)
        return;
    touching = pressed;
    // Qt expects a move to name no button as its cause while the left one is still held, and a
    // release to name the left button with none held any more.
    QMouseEvent event(type, local, local, window->mapToGlobal(local.toPoint()), type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                      pressed ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(window, &event);
}

} // namespace orvan
