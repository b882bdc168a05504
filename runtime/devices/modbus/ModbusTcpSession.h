#pragma once

#include "devices/RateBucket.h"

#include <QByteArray>
#include <QObject>
#include <QPointer>

class QModbusResponse;
class QTcpSocket;

namespace orvan {

class ConnectionGuard;
class ModbusServerDevice;

// One master connected to the panel's Modbus TCP server. It takes the frames of its stream
// (a 7-byte header giving the length of what follows), has the device answer each one, and
// sends the answer with the frame's transaction. Work per master is bounded: a few frames per
// turn of the event loop, so masters are served in turn, and a rate of requests per second
// past which the rest waits in the socket. A frame that is not Modbus ends the connection.
// Lives on the server thread.
class ModbusTcpSession : public QObject
{
    Q_OBJECT

public:
    static constexpr int FramesPerTurn = 8;
    static constexpr int RequestsPerSecond = 500;
    static constexpr qint64 MaxBacklogBytes = 64 * 1024;

    ModbusTcpSession(ModbusServerDevice& device, ConnectionGuard& guard, QTcpSocket* socket);
    ~ModbusTcpSession() override;

signals:
    void finished();

private:
    void serve();
    void scheduleServe(int delayMs);
    bool takeFrame(QByteArray& frame);
    void answer(const QByteArray& frame);
    void reply(const QByteArray& frame, const QModbusResponse& response);

    ModbusServerDevice& device;
    QPointer<ConnectionGuard> guard;
    QPointer<QTcpSocket> socket;
    QByteArray pending;
    bool serveScheduled = false;
    bool closing = false;
    bool awaitingWrites = false;
    RateBucket rate { RequestsPerSecond };
};

} // namespace orvan
