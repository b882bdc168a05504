#pragma once

#include <QVariant>
#include <QVector>

namespace orvan {

class Tag;

// How a device orders the bytes of its values: Swap16 swaps the two bytes of every register,
// Swap32 puts the low word of a 32-bit (or 64-bit) value first, SwapString puts the first
// character of each register in its low byte. Without swaps values are big-endian, high
// word first, first character in the high byte.
struct ModbusByteOrder
{
    bool swap16 = false;
    bool swap32 = false;
    bool swapString = false;
};

// Turns tag values into register contents and back, and applies the tag's scaling between
// raw and engineering values. Signed BCD keeps its sign in the highest nibble (0xF negative).
class ModbusValueCodec
{
public:
    // The registers the tag's value takes: 1 for bits and 8/16-bit values, 2 for 32-bit
    // values and floats, 4 for doubles, one per two characters of a string.
    static int registerCount(const Tag& tag);

    // The raw value in `count` registers (registerCount of the tag): a double for numbers,
    // a bool for Bool tags or a bit of a register (bit >= 0), a QString for strings. Invalid
    // when the registers hold no such value (a BCD nibble above 9).
    static QVariant decode(const quint16* registers, const Tag& tag, int bit,
                           const ModbusByteOrder& order);
    // The registers for a raw value; empty when it cannot be encoded.
    static QVector<quint16> encode(const QVariant& raw, const Tag& tag, const ModbusByteOrder& order);

    static QVariant toEngineering(const Tag& tag, const QVariant& raw);
    static QVariant toRaw(const Tag& tag, const QVariant& engineering);
};

} // namespace orvan
