#include "devices/modbus/ModbusTcpSession.h"

#include "devices/ConnectionGuard.h"
#include "devices/modbus/ModbusServerDevice.h"
#include "security/AuditTrail.h"

#include <QModbusPdu>
#include <QTcpSocket>
#include <QTimer>
#include <QtEndian>

namespace orvan {

namespace {

constexpr int HeaderBytes = 7;    // transaction, protocol, length (2 bytes each), unit
constexpr int MaxLength = 254;    // the unit byte and a PDU of at most 253 bytes
constexpr int BufferedFrames = 4; // read ahead of the frames being served

quint16 wordAt(const QByteArray& bytes, int offset)
{
    return qFromBigEndian<quint16>(reinterpret_cast<const uchar*>(bytes.constData() + offset));
}

} // namespace

ModbusTcpSession::ModbusTcpSession(ModbusServerDevice& device, ConnectionGuard& guard, QTcpSocket* socket)
    : device(device)
    , guard(&guard)
    , socket(socket)
{
    socket->setParent(this);
    // Frames not yet taken wait in the kernel, not in an unbounded buffer of the socket.
    socket->setReadBufferSize(BufferedFrames * (HeaderBytes + MaxLength));
    connect(socket, &QTcpSocket::readyRead, this, [this] { scheduleServe(0); });
    connect(socket, &QTcpSocket::bytesWritten, this, [this] {
        if (this->socket->bytesToWrite() < MaxBacklogBytes / 2)
            scheduleServe(0);
    });
    connect(socket, &QTcpSocket::disconnected, this, &ModbusTcpSession::finished);
    if (socket->bytesAvailable() > 0)
        scheduleServe(0);
}

ModbusTcpSession::~ModbusTcpSession()
{
    if (socket) {
        socket->disconnect(this);
        socket->abort();
    }
}

void ModbusTcpSession::scheduleServe(int delayMs)
{
    if (serveScheduled || closing)
        return;
    serveScheduled = true;
    QTimer::singleShot(delayMs, this, [this] {
        serveScheduled = false;
        serve();
    });
}

void ModbusTcpSession::serve()
{
    if (!socket || closing || awaitingWrites)
        return;
    // A master that does not read its answers is not answered further until it does.
    if (socket->bytesToWrite() >= MaxBacklogBytes)
        return;
    for (int served = 0; served < FramesPerTurn; ++served) {
        const qint64 room = BufferedFrames * (HeaderBytes + MaxLength) - pending.size();
        if (room > 0 && socket->bytesAvailable() > 0)
            pending += socket->read(room);
        QByteArray frame;
        if (!takeFrame(frame))
            break;
        if (!rate.take()) {
            pending.prepend(frame); // served once the rate allows
            scheduleServe(rate.waitMs());
            return;
        }
        answer(frame);
        if (closing || awaitingWrites)
            return;
    }
    if (guard)
        guard->setMessageBegun(socket, !pending.isEmpty() || socket->bytesAvailable() > 0);
    // More than one turn's worth: the rest after the other masters have had theirs.
    if (socket->bytesAvailable() > 0 || pending.size() >= HeaderBytes)
        scheduleServe(0);
}

// The next whole frame, if one has come. A header that cannot be Modbus closes the connection.
bool ModbusTcpSession::takeFrame(QByteArray& frame)
{
    if (pending.size() < HeaderBytes)
        return false;
    const int length = wordAt(pending, 4);
    if (wordAt(pending, 2) != 0 || length < 2 || length > MaxLength) {
        closing = true;
        socket->abort();
        return false;
    }
    if (pending.size() < 6 + length)
        return false;
    frame = pending.left(6 + length);
    pending.remove(0, 6 + length);
    return true;
}

// A request that writes is answered once its writes have ended; the master's next requests
// wait in the socket until then, so that its answers keep their order.
void ModbusTcpSession::answer(const QByteArray& frame)
{
    const QModbusRequest request(QModbusPdu::FunctionCode(quint8(frame.at(HeaderBytes))), frame.mid(HeaderBytes + 1));
    QVector<ServedWrites::Write> writes;
    const QModbusResponse response = device.answer(request, writes);
    if (writes.isEmpty()) {
        reply(frame, response);
        return;
    }
    awaitingWrites = true;
    ServedWrites::submit(writes, QLatin1String(AuditTrail::ModbusServer), this,
                         [this, frame, response](const QVector<Tag::WriteResult>& results) {
                             awaitingWrites = false;
                             if (!socket || closing)
                                 return;
                             reply(frame, ModbusServerDevice::confirmed(response, results));
                             scheduleServe(0);
                         });
}

void ModbusTcpSession::reply(const QByteArray& frame, const QModbusResponse& response)
{
    const quint8 function = quint8(response.functionCode()) | (response.isException() ? 0x80 : 0);
    QByteArray reply = frame.left(4); // transaction and protocol as asked
    const quint16 length = quint16(2 + response.data().size());
    reply.append(char(length >> 8)).append(char(length & 0xff));
    reply.append(frame.at(6)).append(char(function)).append(response.data());
    socket->write(reply);
}

} // namespace orvan
