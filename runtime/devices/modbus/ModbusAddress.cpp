/*
 * Turns register notation into a table, a zero-based wire address and an optional bit, and tells
 * which tables hold bits or accept writes. parse() is strict: a text that breaks one of its rules
 * gives a default address, for which isValid() is false.
 */
#include "devices/modbus/ModbusAddress.h"

namespace orvan {

namespace {

QModbusDataUnit::RegisterType tableOfDigit(QChar digit)
{
    switch (digit.toLatin1()) {
    case '0':
        return QModbusDataUnit::Coils;
    case '1':
        return QModbusDataUnit::DiscreteInputs;
    case '3':
        return QModbusDataUnit::InputRegisters;
    case '4':
        return QModbusDataUnit::HoldingRegisters;
    default:
        return QModbusDataUnit::Invalid;
    }
}

bool allDigits(const QString& text)
{
    for (QChar c : text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    }
    // Empty text fails too, which rejects "400001." with nothing after the dot.
    return !text.isEmpty();
}

} // namespace

ModbusAddress::ModbusAddress(QModbusDataUnit::RegisterType table, int address, int bit)
    : table(table)
    , address(address)
    , bit(bit)
{
}

ModbusAddress ModbusAddress::parse(const QString& text)
{
    const QString trimmed = text.trimmed();
    const int dot = trimmed.indexOf(QLatin1Char('.'));
    const QString number = dot < 0 ? trimmed : trimmed.left(dot);
    if ((number.size() != 5 && number.size() != 6) || !allDigits(number))
        return ModbusAddress();
    const QModbusDataUnit::RegisterType table = tableOfDigit(number.at(0));
    // "400001" gives 1 - 1 = 0 and "465536" gives 65535, the last address; "465537" gives 65536
    // and is refused below.
    const int address = qMax(0, number.mid(1).toInt() - 1);
    if (table == QModbusDataUnit::Invalid || address > 0xFFFF)
        return ModbusAddress();
    int bit = -1;
    if (dot >= 0) {
        const QString bitText = trimmed.mid(dot + 1);
        if (!allDigits(bitText) || bitText.size() > 2)
            return ModbusAddress();
        bit = bitText.toInt();
        const bool registerTable = table == QModbusDataUnit::HoldingRegisters
                || table == QModbusDataUnit::InputRegisters;
        // "400001.15" is accepted, but "400001.16" is not, nor is "000001.3", as a coil has no
        // bits to choose from.
        if (bit > 15 || !registerTable)
            return ModbusAddress();
    }
    return ModbusAddress(table, address, bit);
}

bool ModbusAddress::isBitTable() const
{
    return table == QModbusDataUnit::Coils || table == QModbusDataUnit::DiscreteInputs;
}

bool ModbusAddress::isWritable() const
{
    return table == QModbusDataUnit::Coils || table == QModbusDataUnit::HoldingRegisters;
}

} // namespace orvan
