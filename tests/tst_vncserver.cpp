// The remote view's VNC server and its address option, spoken to by a minimal VNC client
// (protocol 3.8, no security, raw pixels) over TCP as a viewer and over the control socket.

#include "CommandLine.h"
#include "VncServer.h"

#include <QHostAddress>
#include <QLocalSocket>
#include <QLoggingCategory>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>

#include <memory>

using namespace orvan;

// Lets QHostAddress be a column of a test table and be fetched from it.
Q_DECLARE_METATYPE(QHostAddress)

namespace {

// Large enough for the changed patch and the pointer positions used below.
const QSize FrameSize(64, 48);

// Listening without a port lets the system choose a free one. The probe closes on return, so the
// server can take that port. 0 means that listening failed.
quint16 freePort()
{
    QTcpServer probe;
    return probe.listen(QHostAddress::LocalHost) ? probe.serverPort() : 0;
}

// QIODevice has no connection state, so each of the two socket kinds is asked through its own
// class. Any other device counts as open.
bool closed(const QIODevice& socket)
{
    if (const auto* tcp = qobject_cast<const QAbstractSocket*>(&socket))
        return tcp->state() == QAbstractSocket::UnconnectedState;
    const auto* local = qobject_cast<const QLocalSocket*>(&socket);
    return local && local->state() == QLocalSocket::UnconnectedState;
}

// Collects exactly the given number of bytes or gives up at the timeout or when the peer has
// closed. A size of 0 succeeds at once with empty data.
bool readExactly(QIODevice& socket, int size, QByteArray& data, int timeoutMs = 5000)
{
    data.clear();
    QElapsedTimer timer;
    timer.start();
    while (data.size() < size && timer.elapsed() < timeoutMs) {
        // Waits in short slices so that the timeout and a closed peer are noticed. Bytes already
        // buffered are taken first, even if the peer has gone.
        if (!socket.bytesAvailable() && !socket.waitForReadyRead(50)) {
            if (closed(socket))
                break;
            continue;
        }
        // Asks for the missing bytes only, so the start of the next message stays in the socket.
        data += socket.read(size - data.size());
    }
    return data.size() == size;
}

// Up to the server's first message: the framebuffer size it announces, or an empty size when
// the handshake did not finish.
QSize handshake(QIODevice& socket)
{
    QByteArray data;
    // The server's version line is 12 bytes long, such as "RFB 003.008" with its line break.
    if (!readExactly(socket, 12, data) || !data.startsWith("RFB "))
        return {};
    socket.write("RFB 003.008\n");
    // One byte gives the number of security types, then come that many bytes. Type 1, no security,
    // must be among them; a count of 0 ends the handshake here.
    if (!readExactly(socket, 1, data) || !readExactly(socket, int(quint8(data.at(0))), data) || !data.contains('\x01'))
        return {};
    socket.write("\x01", 1);                     // no security
    // The security result has four bytes; 0 means accepted.
    if (!readExactly(socket, 4, data) || qFromBigEndian<quint32>(data.constData()) != 0)
        return {};
    socket.write("\x01", 1);                     // shared
    // Width 2, height 2, pixel format 16 and name length 4 bytes make 24; the name length
    // therefore starts at byte 20.
    if (!readExactly(socket, 24, data))
        return {};
    const QSize size(qFromBigEndian<quint16>(data.constData()), qFromBigEndian<quint16>(data.constData() + 2));
    const int nameLength = int(qFromBigEndian<quint32>(data.constData() + 20));
    // The name is read off although nobody uses it, so that the next read starts at a new message.
    return readExactly(socket, nameLength, data) ? size : QSize();
}

// A pointer message is type 5, the button mask, then x and y in network byte order. Bit 0 of the
// mask is the left button, so 1 is left pressed and 4 is another button.
void sendPointer(QIODevice& socket, int buttons, int x, int y)
{
    char message[6] = { 5, char(buttons) };
    qToBigEndian<quint16>(quint16(x), message + 2);
    qToBigEndian<quint16>(quint16(y), message + 4);
    socket.write(message, sizeof message);
}

struct Rectangle
{
    QRect area;
    QByteArray pixels; // raw, four bytes a pixel
};

// Asks for an update of the whole framebuffer and reads the rectangles of the answer.
QList<Rectangle> update(QIODevice& socket, bool incremental)
{
    // An update request is type 3, the incremental flag, then x, y, width and height. Bytes 2 to 5
    // stay zero, so the area starts at the top left corner.
    char request[10] = { 3, char(incremental) };
    qToBigEndian<quint16>(quint16(FrameSize.width()), request + 6);
    qToBigEndian<quint16>(quint16(FrameSize.height()), request + 8);
    socket.write(request, sizeof request);
    QByteArray data;
    QList<Rectangle> rectangles;
    // Type 0 is a framebuffer update. Any other message, or none in time, gives an empty list.
    if (!readExactly(socket, 4, data) || data.at(0) != 0)
        return rectangles;
    const int count = qFromBigEndian<quint16>(data.constData() + 2);
    for (int i = 0; i < count; ++i) {
        // Each rectangle begins with 12 bytes: position, size and encoding. Encoding 0 is raw;
        // with another one the length of the pixels would not follow from the size.
        if (!readExactly(socket, 12, data) || qFromBigEndian<qint32>(data.constData() + 8) != 0)
            return {};
        Rectangle rectangle;
        rectangle.area = QRect(qFromBigEndian<quint16>(data.constData()), qFromBigEndian<quint16>(data.constData() + 2),
                               qFromBigEndian<quint16>(data.constData() + 4), qFromBigEndian<quint16>(data.constData() + 6));
        // Raw pixels take four bytes each, so the 5 x 3 patch used below is 60 bytes.
        if (!readExactly(socket, rectangle.area.width() * rectangle.area.height() * 4, rectangle.pixels))
            return {};
        rectangles << rectangle;
    }
    return rectangles;
}

// The colour of the first pixel of a rectangle in the server's format (red, green, blue bytes
// on a little-endian client that asked for nothing else).
QColor firstPixel(const Rectangle& rectangle)
{
    // Read as unsigned, since a signed char would make a negative number of a red value of 200.
    const auto* bytes = reinterpret_cast<const uchar*>(rectangle.pixels.constData());
    return QColor(bytes[0], bytes[1], bytes[2]);
}

// One pointer signal of the server, as the test recorded it.
struct Press
{
    QPoint position;
    bool pressed;
};

} // namespace

class tst_VncServer : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QLoggingCategory::setFilterRules(QStringLiteral("orvan.remote.debug=false")); }
    void endpoints_data();
    void endpoints();
    void viewerSeesFrameAndOnlyWhatChanged();
    void viewersOnlyLookControllersTouch();
    void clientsBeyondTheCapAreRefused();

private:
    // A server on loopback with its control socket, serving a frame of one colour.
    std::unique_ptr<VncServer> startedServer(quint16& port, QString& controlPath, const QColor& colour = Qt::red);
    // Holds the control sockets and is removed together with the test object.
    QTemporaryDir dir;
};

// Returns null if either way in cannot be opened, so callers check the result before they connect.
// The port in the socket name keeps the servers of different tests apart.
std::unique_ptr<VncServer> tst_VncServer::startedServer(quint16& port, QString& controlPath, const QColor& colour)
{
    auto server = std::make_unique<VncServer>();
    port = freePort();
    controlPath = dir.filePath(QStringLiteral("control-%1").arg(port));
    QString error;
    if (!server->listen(QHostAddress::LocalHost, port, FrameSize, error) || !server->listenControl(controlPath, error)) {
        qWarning("%s", qPrintable(error));
        return nullptr;
    }
    QImage frame(FrameSize, QImage::Format_RGB32);
    frame.fill(colour);
    // Set before the start, so the first client already finds a picture.
    server->setFrame(frame);
    server->start();
    return server;
}

// In the refused rows address and port are fillers; endpoints() then expects its own starting
// values.
void tst_VncServer::endpoints_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<QHostAddress>("address");
    QTest::addColumn<int>("port");
    QTest::addRow("a port alone is on loopback") << QStringLiteral("5900") << true << QHostAddress(QHostAddress::LocalHost) << 5900;
    QTest::addRow("IPv4 address") << QStringLiteral("0.0.0.0:6080") << true << QHostAddress(QHostAddress::AnyIPv4) << 6080;
    QTest::addRow("IPv6 address in brackets") << QStringLiteral("[::1]:5901") << true << QHostAddress(QHostAddress::LocalHostIPv6) << 5901;
    QTest::addRow("highest port") << QStringLiteral("127.0.0.1:65535") << true << QHostAddress(QHostAddress::LocalHost) << 65535;
    QTest::addRow("port 0") << QStringLiteral("127.0.0.1:0") << false << QHostAddress() << 0;
    // One above the highest port; cut to 16 bits it would become 0.
    QTest::addRow("port too high") << QStringLiteral("65536") << false << QHostAddress() << 0;
    QTest::addRow("no port") << QStringLiteral("127.0.0.1:") << false << QHostAddress() << 0;
    QTest::addRow("address without port") << QStringLiteral("127.0.0.1") << false << QHostAddress() << 0;
    QTest::addRow("host name") << QStringLiteral("panel:5900") << false << QHostAddress() << 0;
    // Without brackets it is unclear which colon begins the port, so the text is refused.
    QTest::addRow("IPv6 without brackets") << QStringLiteral("::1:5900") << false << QHostAddress() << 0;
    QTest::addRow("negative port") << QStringLiteral("-5900") << false << QHostAddress() << 0;
    QTest::addRow("empty") << QStringLiteral("") << false << QHostAddress() << 0;
}

void tst_VncServer::endpoints()
{
    QFETCH(QString, text);
    QFETCH(bool, valid);
    QFETCH(QHostAddress, address);
    QFETCH(int, port);
    // No valid row uses this address or port 1, so a value left untouched can be told from a
    // parsed one.
    QHostAddress parsedAddress(QStringLiteral("192.0.2.1"));
    quint16 parsedPort = 1;
    QCOMPARE(CommandLine::parseEndpoint(text, parsedAddress, parsedPort), valid);
    // A value refused leaves what was there.
    QCOMPARE(parsedAddress, valid ? address : QHostAddress(QStringLiteral("192.0.2.1")));
    QCOMPARE(int(parsedPort), valid ? port : 1);
}

// Asks for the whole frame, changes a small patch and expects the next incremental update to hold
// just that patch.
void tst_VncServer::viewerSeesFrameAndOnlyWhatChanged()
{
    quint16 port = 0;
    QString controlPath;
    const std::unique_ptr<VncServer> server = startedServer(port, controlPath, QColor(200, 100, 50));
    QVERIFY(server);
    QTcpSocket viewer;
    viewer.connectToHost(QHostAddress::LocalHost, port);
    QVERIFY(viewer.waitForConnected(5000));
    QCOMPARE(handshake(viewer), FrameSize);

    const QList<Rectangle> whole = update(viewer, false);
    QCOMPARE(whole.size(), 1);
    QCOMPARE(whole.first().area, QRect(QPoint(0, 0), FrameSize));
    QCOMPARE(firstPixel(whole.first()), QColor(200, 100, 50));

    QImage changed(FrameSize, QImage::Format_RGB32);
    changed.fill(QColor(200, 100, 50));
    const QRect patch(20, 10, 5, 3);
    // The bottom and right of a QRect belong to it, hence the "<=": rows 10 to 12 and columns 20
    // to 24.
    for (int y = patch.top(); y <= patch.bottom(); ++y) {
        for (int x = patch.left(); x <= patch.right(); ++x)
            changed.setPixelColor(x, y, QColor(10, 20, 240));
    }
    server->setFrame(changed);
    const QList<Rectangle> part = update(viewer, true);
    QCOMPARE(part.size(), 1);
    // The update covers the patch exactly, not a larger area around it.
    QCOMPARE(part.first().area, patch);
    QCOMPARE(firstPixel(part.first()), QColor(10, 20, 240));
}

void tst_VncServer::viewersOnlyLookControllersTouch()
{
    quint16 port = 0;
    QString controlPath;
    const std::unique_ptr<VncServer> server = startedServer(port, controlPath);
    QVERIFY(server);
    QList<Press> presses;
    // Lives in the test's thread. With the queued connection below, the list is filled by this
    // thread's event loop whatever thread sends the signal.
    QObject receiver;
    connect(server.get(), &VncServer::pointer, &receiver,
            [&presses](const QPoint& position, bool pressed) { presses << Press { position, pressed }; }, Qt::QueuedConnection);

    QTcpSocket viewer;
    viewer.connectToHost(QHostAddress::LocalHost, port);
    QVERIFY(viewer.waitForConnected(5000));
    QCOMPARE(handshake(viewer), FrameSize);
    sendPointer(viewer, 1, 10, 20);
    sendPointer(viewer, 0, 10, 20);
    // The viewer's answer to an update comes after its pointer was read: it is past by then.
    QCOMPARE(update(viewer, false).size(), 1);
    // Runs the event loop, so a pointer signal that was sent by mistake would be in the list by
    // now.
    QTest::qWait(100);
    QVERIFY(presses.isEmpty());

    // The same protocol over the control socket; this client is allowed to press.
    QLocalSocket controller;
    controller.connectToServer(controlPath);
    QVERIFY(controller.waitForConnected(5000));
    QCOMPARE(handshake(controller), FrameSize);
    sendPointer(controller, 1, 10, 20);
    sendPointer(controller, 1, 12, 22);
    sendPointer(controller, 1, 12, 22); // no move: nothing new
    sendPointer(controller, 4, 12, 22); // another button only: released
    sendPointer(controller, 1, 30, 40);
    // Five messages make four signals: press, move, nothing for the repeated position, release,
    // press.
    QTRY_COMPARE(presses.size(), 4);
    QCOMPARE(presses.at(0).position, QPoint(10, 20));
    QVERIFY(presses.at(0).pressed);
    QCOMPARE(presses.at(1).position, QPoint(12, 22));
    QVERIFY(presses.at(1).pressed);
    // Mask 4 no longer holds bit 0, so the left button counts as released.
    QVERIFY(!presses.at(2).pressed);
    QCOMPARE(presses.at(3).position, QPoint(30, 40));
    // A controller that goes while pressing leaves no button held.
    controller.abort();
    // The release is made by the server when the controller vanishes, at the last position it
    // sent.
    QTRY_COMPARE(presses.size(), 5);
    QCOMPARE(presses.at(4).position, QPoint(30, 40));
    QVERIFY(!presses.at(4).pressed);
    // The controller is gone from the count and the viewer is still connected.
    QTRY_COMPARE(server->clientCount(), 1);
}

void tst_VncServer::clientsBeyondTheCapAreRefused()
{
    quint16 port = 0;
    QString controlPath;
    const std::unique_ptr<VncServer> server = startedServer(port, controlPath);
    QVERIFY(server);
    // Keeps the sockets alive; a socket destroyed here would free its place on the server.
    std::vector<std::unique_ptr<QTcpSocket>> viewers;
    // Returns the announced frame size, or an empty size if the client was not let in.
    const auto connectViewer = [&viewers, port]() {
        viewers.push_back(std::make_unique<QTcpSocket>());
        viewers.back()->connectToHost(QHostAddress::LocalHost, port);
        return viewers.back()->waitForConnected(5000) ? handshake(*viewers.back()) : QSize();
    };
    for (int i = 0; i < VncServer::MaxClients; ++i)
        QCOMPARE(connectViewer(), FrameSize);
    QCOMPARE(server->clientCount(), VncServer::MaxClients);
    // The 8 in the text stands for MaxClients, so a change of that limit changes this line too.
    QTest::ignoreMessage(QtWarningMsg, "Remote view: a client was refused, 8 are connected");
    QCOMPARE(connectViewer(), QSize());
    // The refused one does not count; when one goes, another comes in.
    viewers.front()->abort();
    // The server notices the lost connection a little later, so the count is polled before the
    // next client tries.
    QTRY_COMPARE(server->clientCount(), VncServer::MaxClients - 1);
    QCOMPARE(connectViewer(), FrameSize);
}

QTEST_MAIN(tst_VncServer)
#include "tst_vncserver.moc"
