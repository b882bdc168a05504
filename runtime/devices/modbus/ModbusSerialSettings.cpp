/*
 * Turns the text parameters of a serial line into connection parameters of a Qt Modbus device,
 * which take effect when it next connects. Text that cannot be used falls back to 9600 baud, 8
 * data bits, no parity and one stop bit instead of reporting an error.
 */
#include "devices/modbus/ModbusSerialSettings.h"

#include "devices/IODeviceConfiguration.h"

#include <QModbusDevice>
#include <QVariant>
#include <QSerialPort>

namespace orvan {

namespace {

// Words are told apart by their first letter, so "Even" and "e" are the same, while a digit must
// be the whole text. The digits differ from the values of QSerialPort::Parity, where odd is 3, so
// they cannot simply be cast.
QSerialPort::Parity parityOf(const QString& text)
{
    const QString lower = text.trimmed().toLower();
    if (lower.startsWith(QLatin1Char('e')) || lower == QLatin1String("2"))
        return QSerialPort::EvenParity;
    if (lower.startsWith(QLatin1Char('o')) || lower == QLatin1String("1"))
        return QSerialPort::OddParity;
    if (lower.startsWith(QLatin1Char('m')) || lower == QLatin1String("3"))
        return QSerialPort::MarkParity;
    if (lower.startsWith(QLatin1Char('s')) || lower == QLatin1String("4"))
        return QSerialPort::SpaceParity;
    return QSerialPort::NoParity;
}

// Only the exact texts "2" and "1.5" are recognised; "2.0" or "1,5" means one stop bit.
QSerialPort::StopBits stopBitsOf(const QString& text)
{
    const QString trimmed = text.trimmed();
    if (trimmed == QLatin1String("2"))
        return QSerialPort::TwoStop;
    if (trimmed == QLatin1String("1.5"))
        return QSerialPort::OneAndHalfStop;
    return QSerialPort::OneStop;
}

} // namespace

void ModbusSerialSettings::apply(QModbusDevice& device, const IODeviceConfiguration& configuration)
{
    // Missing or unreadable numbers become 0 here, which the range checks below replace with the
    // defaults.
    const int baudRate = configuration.parameter(QStringLiteral("BaudRate")).toInt();
    const int dataBits = configuration.parameter(QStringLiteral("DataBits")).toInt();
    device.setConnectionParameter(QModbusDevice::SerialPortNameParameter,
                                  portName(configuration.parameter(QStringLiteral("PortName"))));
    device.setConnectionParameter(QModbusDevice::SerialBaudRateParameter, baudRate > 0 ? baudRate : 9600);
    device.setConnectionParameter(QModbusDevice::SerialDataBitsParameter,
                                  dataBits >= 5 && dataBits <= 8 ? dataBits : 8);
    device.setConnectionParameter(QModbusDevice::SerialParityParameter,
                                  parityOf(configuration.parameter(QStringLiteral("Parity"))));
    device.setConnectionParameter(QModbusDevice::SerialStopBitsParameter,
                                  stopBitsOf(configuration.parameter(QStringLiteral("StopBits"))));
}

QString ModbusSerialSettings::portName(const QString& text)
{
    const QString trimmed = text.trimmed();
    // "COM1" becomes /dev/ttyS0 and "com3" becomes /dev/ttyS2, since the device files count from
    // 0. "COM0", or "COM" followed by anything but a number, is passed on trimmed, as is a path
    // such as /dev/ttyUSB0.
    if (trimmed.startsWith(QLatin1String("COM"), Qt::CaseInsensitive)) {
        bool ok = false;
        const int number = trimmed.mid(3).toInt(&ok);
        if (ok && number > 0)
            return QStringLiteral("/dev/ttyS%1").arg(number - 1);
    }
    return trimmed;
}

// "TRUE" and " 1 " count as set; empty text, "yes" and "2" do not.
bool isFlagSet(const QString& text)
{
    const QString trimmed = text.trimmed();
    return trimmed.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0 || trimmed == QLatin1String("1");
}

} // namespace orvan
