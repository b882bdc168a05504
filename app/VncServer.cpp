/*
 * Shows the panel's picture to VNC clients through libvncserver and turns the touches of clients
 * from the control socket into pointer signals. listen() and, if wanted, listenControl() come
 * first, then start() runs one server thread that makes the libvncserver calls until stop() joins
 * it. Frames cross to that thread through pendingFrame under frameMutex; there they are compared
 * with the frame buffer, and only the changed rectangle is announced. Clients from the network
 * port can only watch.
 */
#include "VncServer.h"

#include <QFile>
#include <QLoggingCategory>

#include <rfb/rfb.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace orvan {

Q_LOGGING_CATEGORY(remoteView, "orvan.remote")

namespace {

// The frame buffer, the RGBX8888 frames and the quint32 comparisons all rely on this size; it
// cannot be changed alone.
constexpr int BytesPerPixel = 4;
// How long one turn of the server thread waits for its peers before it looks for a new frame.
constexpr long TurnMicroseconds = 15000;

// libvncserver's own lines are for developers; its errors are warnings.
void logLine(const char* format, va_list arguments, bool error)
{
    char line[512];
    // Cuts a message at 511 characters and always ends it with a null. The line end is trimmed
    // below, since Qt's logging adds its own.
    vsnprintf(line, sizeof line, format, arguments);
    const QString text = QString::fromLocal8Bit(line).trimmed();
    if (error)
        qCWarning(remoteView, "%s", qPrintable(text));
    else
        qCDebug(remoteView, "%s", qPrintable(text));
}

void logInfo(const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    logLine(format, arguments, false);
    va_end(arguments);
}

void logError(const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    logLine(format, arguments, true);
    va_end(arguments);
}

// The first and last differing lines of two frames of one size, or -1 when they are equal.
QPair<int, int> changedRows(const QImage& frame, const uchar* buffer)
{
    // Rows lie packed in the buffer, while the image is asked for each of its scan lines, so its
    // own stride does not matter.
    const int rowBytes = frame.width() * BytesPerPixel;
    int first = -1;
    int last = -1;
    for (int y = 0; y < frame.height(); ++y) {
        if (memcmp(frame.constScanLine(y), buffer + y * rowBytes, size_t(rowBytes)) != 0) {
            if (first < 0)
                first = y;
            last = y;
        }
    }
    return { first, last };
}

// The first and last differing columns within those lines.
QPair<int, int> changedColumns(const QImage& frame, const uchar* buffer, int firstRow, int lastRow)
{
    // Each row searches only outside the span found so far. If one row differs in columns 10 to
    // 20, the next is searched in 0 to 9 from the left and from the right edge down to 21, so the
    // span can only grow.
    int first = frame.width();
    int last = -1;
    for (int y = firstRow; y <= lastRow; ++y) {
        const auto* given = reinterpret_cast<const quint32*>(frame.constScanLine(y));
        const auto* held = reinterpret_cast<const quint32*>(buffer) + y * frame.width();
        for (int x = 0; x < first; ++x) {
            if (given[x] != held[x]) {
                first = x;
                break;
            }
        }
        for (int x = frame.width() - 1; x > last; --x) {
            if (given[x] != held[x]) {
                last = x;
                break;
            }
        }
    }
    return { first, last };
}

} // namespace

// What is kept for one connection, from accept() to gone(). pressed and position hold the last
// touch reported, and connected starts the handshake's time limit.
struct VncServer::Client
{
    bool control = false;
    bool pressed = false;
    QPoint position;
    std::chrono::steady_clock::time_point connected = std::chrono::steady_clock::now();
};

// libvncserver's callbacks, all called on the server thread.
struct VncHooks
{
    static VncServer* server(rfbClientPtr client) { return static_cast<VncServer*>(client->screen->screenData); }
    static VncServer::Client* state(rfbClientPtr client) { return static_cast<VncServer::Client*>(client->clientData); }

    // Runs inside rfbNewClient(), so acceptingControl still tells where the connection came from.
    // A refused client gets neither state nor the gone hook and is not counted, which keeps the
    // count in step with gone().
    static rfbNewClientAction accept(rfbClientPtr client)
    {
        VncServer* self = server(client);
        if (self->clients.load() >= VncServer::MaxClients) {
            qCWarning(remoteView, "Remote view: a client was refused, %d are connected", VncServer::MaxClients);
            return RFB_CLIENT_REFUSE;
        }
        auto* added = new VncServer::Client;
        added->control = self->acceptingControl;
        client->clientData = added;
        client->viewOnly = added->control ? FALSE : TRUE;
        client->clientGoneHook = gone;
        ++self->clients;
        return RFB_CLIENT_ACCEPT;
    }

    static void gone(rfbClientPtr client)
    {
        VncServer::Client* left = state(client);
        if (!left)
            return;
        VncServer* self = server(client);
        // A client that leaves while pressing would leave the panel with a touch that never ends,
        // so its release is sent at the last position.
        if (left->pressed)
            emit self->pointer(left->position, false);
        --self->clients;
        delete left;
        client->clientData = nullptr;
    }

    // Emitted on the server thread, so a receiver living in another thread gets the signal through
    // its event queue with Qt's default connection.
    static void pointer(int buttonMask, int x, int y, rfbClientPtr client)
    {
        VncServer::Client* from = state(client);
        if (!from || !from->control || client->viewOnly)
            return;
        const bool pressed = buttonMask & 1;
        const QPoint position(x, y);
        // Moves without a press and repeats are dropped. A press at (5,5) is sent, the same again
        // is not, a drag to (6,5) is, and so is the release wherever it happens.
        if (pressed == from->pressed && (!pressed || position == from->position))
            return;
        from->pressed = pressed;
        from->position = position;
        emit server(client)->pointer(position, pressed);
    }
};

VncServer::VncServer(QObject* parent)
    : QObject(parent)
{
}

// The thread must have ended before the screen is freed, because it uses it in every turn. Closing
// a Unix socket leaves its file behind, so that is removed as well.
VncServer::~VncServer()
{
    stop();
    if (screen)
        rfbScreenCleanup(screen);
    if (controlSocket >= 0) {
        close(controlSocket);
        unlink(QFile::encodeName(controlPath).constData());
    }
}

bool VncServer::listen(const QHostAddress& address, quint16 port, const QSize& size, QString& error)
{
    // These hooks are global to the process and are set first so that messages from making the
    // screen go through them too.
    rfbLog = logInfo;
    rfbErr = logError;
    int noArguments = 0;
    screen = rfbGetScreen(&noArguments, nullptr, size.width(), size.height(), 8, 3, BytesPerPixel);
    if (!screen) {
        error = QStringLiteral("the VNC server could not be made");
        return false;
    }
    frameSize = size;
    frameBuffer.reset(new uchar[size_t(size.width()) * size.height() * BytesPerPixel]());
    // The library only borrows this memory; frameBuffer stays the owner and must outlive its use
    // by the screen.
    screen->frameBuffer = reinterpret_cast<char*>(frameBuffer.get());
    screen->desktopName = "orvan-hmi";
    screen->screenData = this;
    screen->alwaysShared = TRUE;
    screen->newClientHook = VncHooks::accept;
    screen->ptrAddEvent = VncHooks::pointer;
    screen->autoPort = FALSE;
    // A touch panel has no pointer to draw into the picture.
    screen->cursor = nullptr;
    // One listener, on the address asked for only.
    QByteArray ipv6Address;
    // The screen keeps a bare pointer to the address text, so ipv6Address has to live until
    // rfbInitServer() returns; the pointer is cleared right after.
    if (address.protocol() == QAbstractSocket::IPv6Protocol) {
        ipv6Address = address.toString().toLatin1();
        screen->port = 0;
        screen->ipv6port = port;
        screen->listen6Interface = ipv6Address.data();
    } else {
        screen->port = port;
        screen->ipv6port = 0;
        screen->listenInterface = htonl(address.toIPv4Address());
    }
    rfbInitServer(screen);
    screen->listen6Interface = nullptr;
    // rfbInitServer() returns nothing, so the listening socket tells whether it worked.
    const int listening = address.protocol() == QAbstractSocket::IPv6Protocol ? screen->listen6Sock : screen->listenSock;
    if (listening < 0) {
        error = QStringLiteral("the remote view cannot listen on %1 port %2").arg(address.toString()).arg(port);
        return false;
    }
    // Programs the panel starts (websockify) must not hold the listener open.
    fcntl(listening, F_SETFD, FD_CLOEXEC);
    return true;
}

bool VncServer::listenControl(const QString& path, QString& error)
{
    const QByteArray name = QFile::encodeName(path);
    sockaddr_un socketAddress {};
    socketAddress.sun_family = AF_UNIX;
    // The equal case is refused as well, to keep the terminating null in the zeroed array. A file
    // already at the path makes bind() fail; it is not removed here.
    if (size_t(name.size()) >= sizeof socketAddress.sun_path) {
        error = QStringLiteral("the control socket path %1 is too long").arg(path);
        return false;
    }
    memcpy(socketAddress.sun_path, name.constData(), size_t(name.size()));
    // Must not block: acceptControlClients() calls accept until it fails, and would otherwise hang
    // the server thread.
    controlSocket = socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (controlSocket < 0 || bind(controlSocket, reinterpret_cast<sockaddr*>(&socketAddress), sizeof socketAddress) != 0
        || ::listen(controlSocket, 4) != 0) {
        error = QStringLiteral("the control socket %1 cannot be made: %2").arg(path, QString::fromLocal8Bit(strerror(errno)));
        return false;
    }
    controlPath = path;
    return true;
}

void VncServer::start()
{
    if (screen && !thread.joinable())
        thread = std::thread(&VncServer::run, this);
}

// The flag is looked at once a turn, so joining waits for the current turn to end. A second call
// finds no thread to join and returns.
void VncServer::stop()
{
    if (!thread.joinable())
        return;
    stopping = true;
    thread.join();
}

// Only the newest frame is kept; one that arrives before the thread took the last replaces it.
// Copying a QImage shares its pixels, so the lock is short.
void VncServer::setFrame(const QImage& frame)
{
    std::lock_guard<std::mutex> lock(frameMutex);
    pendingFrame = frame;
}

void VncServer::run()
{
    while (!stopping) {
        applyPendingFrame();
        acceptControlClients();
        dropStalledHandshakes();
        rfbProcessEvents(screen, TurnMicroseconds);
    }
    // Disconnects the clients too, still on the server thread.
    rfbShutdownServer(screen, TRUE);
}

void VncServer::applyPendingFrame()
{
    QImage frame;
    {
        std::lock_guard<std::mutex> lock(frameMutex);
        // The swap leaves pendingFrame null, so a turn without a new frame ends at the next test.
        // Converting and comparing happen outside the lock.
        frame.swap(pendingFrame);
    }
    if (frame.isNull())
        return;
    // Byte order red, green, blue, unused: the server's pixel format of 8 bits a channel.
    frame = frame.convertToFormat(QImage::Format_RGBX8888);
    if (frame.size() != frameSize) {
        std::unique_ptr<uchar[]> resized(new uchar[size_t(frame.sizeInBytes())]);
        for (int y = 0; y < frame.height(); ++y)
            memcpy(resized.get() + y * frame.width() * BytesPerPixel, frame.constScanLine(y), size_t(frame.width()) * BytesPerPixel);
        // The screen must point to the new buffer before the move below frees the old one.
        rfbNewFramebuffer(screen, reinterpret_cast<char*>(resized.get()), frame.width(), frame.height(), 8, 3, BytesPerPixel);
        frameBuffer = std::move(resized);
        frameSize = frame.size();
        return;
    }
    const QPair<int, int> rows = changedRows(frame, frameBuffer.get());
    if (rows.first < 0)
        return;
    const QPair<int, int> columns = changedColumns(frame, frameBuffer.get(), rows.first, rows.second);
    const int rowBytes = frame.width() * BytesPerPixel;
    for (int y = rows.first; y <= rows.second; ++y) {
        memcpy(frameBuffer.get() + y * rowBytes + columns.first * BytesPerPixel, frame.constScanLine(y) + columns.first * BytesPerPixel,
               size_t(columns.second - columns.first + 1) * BytesPerPixel);
    }
    // The end edges are exclusive, hence the added ones. Rows 10 to 12 and columns 4 to 7 copy 16
    // bytes a row and mark (4,10) to (8,13).
    rfbMarkRectAsModified(screen, columns.first, rows.first, columns.second + 1, rows.second + 1);
}

// Takes every waiting connection in one turn. acceptingControl is up only around rfbNewClient(),
// so clients of the network port do not gain control.
void VncServer::acceptControlClients()
{
    if (controlSocket < 0)
        return;
    for (;;) {
        const int accepted = accept4(controlSocket, nullptr, nullptr, SOCK_CLOEXEC);
        if (accepted < 0)
            return;
        // The server sets TCP options on every client and says so as an error for this socket.
        acceptingControl = true;
        rfbErr = logInfo;
        rfbNewClient(screen, accepted);
        rfbErr = logError;
        acceptingControl = false;
    }
}

// A connection that never finishes its handshake would hold one of the MaxClients places. Closing
// it here does not touch its state, which gone() deletes.
void VncServer::dropStalledHandshakes()
{
    const auto now = std::chrono::steady_clock::now();
    rfbClientIteratorPtr iterator = rfbGetClientIterator(screen);
    while (rfbClientPtr client = rfbClientIteratorNext(iterator)) {
        const Client* known = VncHooks::state(client);
        if (known && client->state != rfbClientRec::RFB_NORMAL
            && now - known->connected > std::chrono::seconds(HandshakeSeconds)) {
            qCWarning(remoteView, "Remote view: a client that did not finish its handshake in %d s was dropped", HandshakeSeconds);
            rfbCloseClient(client);
        }
    }
    rfbReleaseClientIterator(iterator);
}

} // namespace orvan
