#pragma once

#include <QHostAddress>
#include <QImage>
#include <QObject>
#include <QPoint>
#include <QString>

#include <atomic>
#include <memory>
#include <mutex>
#include <thread>

struct _rfbScreenInfo;
struct _rfbClientRec;

namespace orvan {

// A VNC server of one framebuffer (libvncserver), run in a thread of its own so that no peer's
// load reaches the GUI thread: frames handed in are copied into the framebuffer there, and only
// the rectangle that changed is sent. Clients of the TCP address only view; clients of the
// control socket (a Unix socket, reached by who may open it) also point, and their pointer
// comes out as presses and releases.
class VncServer : public QObject
{
    Q_OBJECT

public:
    // Clients at once, viewing and controlling; more are refused.
    static constexpr int MaxClients = 8;
    // Seconds a client has to finish its handshake before it is dropped.
    static constexpr int HandshakeSeconds = 10;

    explicit VncServer(QObject* parent = nullptr);
    ~VncServer() override;

    // Before start(). Listens for viewers on address:port with a framebuffer of that size;
    // false, with the reason, when the address cannot be had.
    bool listen(const QHostAddress& address, quint16 port, const QSize& size, QString& error);
    // Before start(). Also takes controlling clients on a Unix socket made at path.
    bool listenControl(const QString& path, QString& error);
    void start();
    // Disconnects every client and ends the thread; also done by the destructor.
    void stop();

    // Thread-safe. The frame served next (any size: the framebuffer follows it).
    void setFrame(const QImage& frame);
    // Thread-safe. Clients connected now.
    int clientCount() const { return clients.load(); }

signals:
    // Emitted from the server thread: a controlling client pressed, moved while pressed, or
    // released its primary button at position (framebuffer pixels). A client that goes while
    // pressing releases where it last was.
    void pointer(const QPoint& position, bool pressed);

private:
    struct Client;
    friend struct VncHooks;

    void run();
    void applyPendingFrame();
    void acceptControlClients();
    void dropStalledHandshakes();

    _rfbScreenInfo* screen = nullptr;
    std::unique_ptr<uchar[]> frameBuffer;
    QSize frameSize;
    int controlSocket = -1;
    QString controlPath;
    bool acceptingControl = false;
    std::thread thread;
    std::atomic_bool stopping { false };
    std::atomic_int clients { 0 };
    std::mutex frameMutex;
    QImage pendingFrame;
};

} // namespace orvan
