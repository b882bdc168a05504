#pragma once

#include <QElapsedTimer>
#include <QModbusDevice>
#include <QObject>
#include <QTimer>

class QModbusClient;

namespace orvan {

class IODeviceConfiguration;

// One connection to Modbus devices: a TCP connection to one station, or a serial line that
// its stations share. It connects when started and, whenever the connection fails or
// drops, connects again after a delay that doubles from 250 ms up to 5 s. The delay starts
// over only after a connection has held for 5 s, so a peer that accepts and closes at once
// is retried as slowly as one that refuses.
class ModbusLink : public QObject
{
    Q_OBJECT

public:
    // Takes the client over; applies the wait time ("WaitTime") and retries ("RetryMax").
    ModbusLink(QModbusClient* client, const IODeviceConfiguration& configuration,
               QObject* parent = nullptr);
    ~ModbusLink() override;

    QModbusClient* client() const { return modbus; }
    bool isConnected() const;
    // A DeviceError code: why the link is down, or 0 while it is connected.
    int errorCode() const { return code; }

    void start();
    void stop();
    // Drops the connection and connects again, after the usual delay: for a stream that
    // stopped making sense. The link reports `reason` while it is down.
    void reconnect(int reason);
    // The longest a request may take, its retries included.
    int requestDeadline() const;

    // "WaitTime" in milliseconds: a number up to 60 counts as seconds (fractions allowed),
    // a larger one as milliseconds; 1 s when it is not a positive number.
    static int waitTime(const QString& text);

    static constexpr int firstRetryDelay = 250;
    static constexpr int lastRetryDelay = 5000;

signals:
    void connectedChanged(bool connected);
    void errorCodeChanged(int code);

private:
    void onStateChanged(QModbusDevice::State state);
    void connectNow();
    void setCode(int newCode);

    QModbusClient* const modbus;
    QTimer retryTimer;
    int retryDelay = firstRetryDelay;
    QElapsedTimer connectedClock;
    bool running = false;
    bool connected = false;
    int code = 0;
    int dropReason = 0;
};

} // namespace orvan
