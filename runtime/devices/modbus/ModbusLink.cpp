/*
 * Keeps one Modbus client connected for as long as the link is started. Changes of the client's
 * state arrive in onStateChanged, which publishes the error code and, after a loss or a failed
 * attempt, arms a single-shot timer that runs connectNow again. `running` decides whether a lost
 * connection is retried, so start() sets it before connecting and stop() clears it before
 * disconnecting.
 */
#include "devices/modbus/ModbusLink.h"

#include "devices/DeviceError.h"
#include "devices/IODeviceConfiguration.h"

#include <QModbusClient>
#include <QtGlobal>

namespace orvan {

ModbusLink::ModbusLink(QModbusClient* client, const IODeviceConfiguration& configuration,
                       QObject* parent)
    : QObject(parent)
    , modbus(client)
{
    modbus->setParent(this);
    modbus->setTimeout(waitTime(configuration.parameter(QStringLiteral("WaitTime"))));
    modbus->setNumberOfRetries(qBound(0, configuration.parameter(QStringLiteral("RetryMax")).toInt(), 10));
    retryTimer.setSingleShot(true);
    connect(&retryTimer, &QTimer::timeout, this, &ModbusLink::connectNow);
    connect(modbus, &QModbusDevice::stateChanged, this, &ModbusLink::onStateChanged);
}

ModbusLink::~ModbusLink()
{
    running = false;
    // Cutting the signals first keeps the disconnect below from calling onStateChanged and telling
    // listeners about a link that is being destroyed.
    modbus->disconnect(this);
    modbus->disconnectDevice();
}

bool ModbusLink::isConnected() const
{
    return connected;
}

int ModbusLink::waitTime(const QString& text)
{
    bool ok = false;
    const double number = text.trimmed().toDouble(&ok);
    if (!ok || !(number > 0))
        return 1000;
    // So "2.5" gives 2500 ms and "60" gives 60000, but "61" is 61 ms; "0.01" comes to 10 ms and is
    // raised to 50.
    const double milliseconds = number <= 60 ? number * 1000 : number;
    return int(qBound(50.0, milliseconds, 600000.0));
}

void ModbusLink::start()
{
    if (running)
        return;
    running = true;
    retryDelay = firstRetryDelay;
    setCode(DeviceError::NotConnected);
    connectNow();
}

void ModbusLink::stop()
{
    running = false;
    retryTimer.stop();
    modbus->disconnectDevice();
}

void ModbusLink::reconnect(int reason)
{
    if (!running)
        return;
    dropReason = reason;
    modbus->disconnectDevice();
}

int ModbusLink::requestDeadline() const
{
    return modbus->timeout() * (modbus->numberOfRetries() + 1);
}

void ModbusLink::connectNow()
{
    if (!running)
        return;
    if (modbus->state() != QModbusDevice::UnconnectedState) {
        retryTimer.start(retryDelay); // still closing: try again later
        return;
    }
    // An attempt can fail without a state change, and then no signal would arm the retry, so the
    // handler is called by hand.
    if (!modbus->connectDevice() && modbus->state() == QModbusDevice::UnconnectedState)
        onStateChanged(QModbusDevice::UnconnectedState);
}

void ModbusLink::onStateChanged(QModbusDevice::State state)
{
    if (state == QModbusDevice::ConnectedState) {
        connected = true;
        connectedClock.start();
        setCode(DeviceError::None);
        emit connectedChanged(true);
        return;
    }
    if (state != QModbusDevice::UnconnectedState)
        return;
    const bool wasConnected = connected;
    connected = false;
    if (wasConnected && connectedClock.elapsed() >= lastRetryDelay)
        retryDelay = firstRetryDelay;
    if (running) {
        setCode(dropReason ? dropReason : wasConnected ? DeviceError::ConnectionLost : DeviceError::ConnectFailed);
        dropReason = 0;
        // A timer already running means this failure has its retry, so the delay doubles once per
        // attempt: 250, 500, 1000, 2000, 4000, then 5000 ms.
        if (!retryTimer.isActive()) {
            retryTimer.start(retryDelay);
            retryDelay = qMin(retryDelay * 2, lastRetryDelay);
        }
    }
    if (wasConnected)
        emit connectedChanged(false);
}

void ModbusLink::setCode(int newCode)
{
    if (code == newCode)
        return;
    code = newCode;
    emit errorCodeChanged(code);
}

} // namespace orvan
