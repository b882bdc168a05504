#pragma once

#include <QString>

class QModbusDevice;

namespace orvan {

class IODeviceConfiguration;

// The serial line settings of a Modbus RTU device, from its parameters: "PortName" (a COMn
// name stands for /dev/ttyS(n-1)), "BaudRate", "DataBits" (5 to 8, else 8), "Parity" (a
// name, its first letter, or 0 none, 1 odd, 2 even) and "StopBits" (1, 1.5 or 2).
class ModbusSerialSettings
{
public:
    static void apply(QModbusDevice& device, const IODeviceConfiguration& configuration);
    static QString portName(const QString& text);
};

// Whether a swap flag text is set: "true" in any case, or "1".
bool isFlagSet(const QString& text);

} // namespace orvan
