#pragma once

#include <QModbusDataUnit>
#include <QString>

namespace orvan {

// A tag address in register notation: a table digit and a register number counted from 1,
// 0xxxxx coils, 1xxxxx discrete inputs, 3xxxxx input registers, 4xxxxx holding registers
// (the five-digit form 4xxxx too), with ".b" naming bit b (0 to 15) of a register. So
// 400001 (or 40001) is the first holding register, address 0 on the wire. Number 0, which
// a server binding at 400000 + 0 gives, is taken as the first register too.
class ModbusAddress
{
public:
    ModbusAddress() = default;
    ModbusAddress(QModbusDataUnit::RegisterType table, int address, int bit = -1);

    // An invalid address for a text that does not parse.
    static ModbusAddress parse(const QString& text);

    bool isValid() const { return table != QModbusDataUnit::Invalid; }
    QModbusDataUnit::RegisterType getTable() const { return table; }
    // The address on the wire (0 to 65535).
    int getAddress() const { return address; }
    // -1 when the address names a whole register.
    int getBit() const { return bit; }
    bool isBitTable() const;
    bool isWritable() const;

private:
    QModbusDataUnit::RegisterType table = QModbusDataUnit::Invalid;
    int address = 0;
    int bit = -1;
};

} // namespace orvan
