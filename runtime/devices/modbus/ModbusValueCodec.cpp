/*
 * Converts between tag values and the 16-bit registers that carry them. Numbers pass through one
 * 64-bit word: encode builds the bit pattern and splitWords lays it into registers, while decode
 * joins the registers and reads the pattern by the tag's type. Text and Bool values take their own
 * short paths. registerCount fixes how many registers both directions use, so buffers given to
 * decode must hold that many. Scaling is separate: neither encode nor decode applies it, and
 * callers use toEngineering and toRaw when they need it.
 */
#include "devices/modbus/ModbusValueCodec.h"

#include "tags/AnalogTag.h"
#include "tags/StringTag.h"
#include "tags/TagDataType.h"

#include <QtEndian>

#include <cstring>

namespace orvan {

namespace {

// Turns 0x1234 into 0x3412 when swapping is on. The swap is its own inverse, so reading and
// writing share it.
quint16 ordered16(quint16 word, const ModbusByteOrder& order)
{
    return order.swap16 ? quint16((word << 8) | (word >> 8)) : word;
}

// The default covers the 16-bit types. Bool and String land there too, but the callers deal with
// those before they use the width.
int bitsOf(unsigned int type)
{
    switch (type) {
    case TagDataType::UInt8:
    case TagDataType::Int8:
    case TagDataType::UBcd8:
    case TagDataType::SBcd8:
        return 8;
    case TagDataType::UInt32:
    case TagDataType::Int32:
    case TagDataType::UBcd32:
    case TagDataType::SBcd32:
    case TagDataType::Float:
        return 32;
    case TagDataType::Double:
        return 64;
    default:
        return 16;
    }
}

bool isSigned(unsigned int type)
{
    return type == TagDataType::Int8 || type == TagDataType::Int16 || type == TagDataType::Int32
        || type == TagDataType::SBcd8 || type == TagDataType::SBcd16 || type == TagDataType::SBcd32;
}

// The words of a value, high word first, into registers in the device's order and back.
quint64 joinWords(const quint16* registers, int words, const ModbusByteOrder& order)
{
    // The high word is shifted in first. With swap32 the registers { 0x5678, 0x1234 } are read
    // from the end and give 0x12345678.
    quint64 value = 0;
    for (int i = 0; i < words; ++i) {
        const int index = order.swap32 ? words - 1 - i : i;
        value = (value << 16) | ordered16(registers[index], order);
    }
    return value;
}

QVector<quint16> splitWords(quint64 value, int words, const ModbusByteOrder& order)
{
    QVector<quint16> registers(words);
    // Takes the low word first and so fills from the last word back, mirroring joinWords:
    // 0x12345678 becomes { 0x1234, 0x5678 }, or { 0x5678, 0x1234 } with swap32.
    for (int i = words - 1; i >= 0; --i) {
        const int index = order.swap32 ? words - 1 - i : i;
        registers[index] = ordered16(quint16(value & 0xFFFF), order);
        value >>= 16;
    }
    return registers;
}

// BCD digits of `bits` bits; signed values keep the sign in the highest nibble.
bool fromBcd(quint64 word, int bits, bool isSignedType, double* number)
{
    // A signed value gives up its top digit for the sign: 0xF123 in 16 bits is -123, and a sign
    // nibble other than 0 or 0xF is refused. On a refusal `number` is left untouched.
    int digits = bits / 4;
    bool negative = false;
    if (isSignedType) {
        const quint64 sign = (word >> (bits - 4)) & 0xF;
        if (sign != 0 && sign != 0xF)
            return false;
        negative = sign == 0xF;
        --digits;
    }
    quint64 magnitude = 0;
    // Digits are taken from the highest down, so 0x0123 builds up as 0, 1, 12, 123.
    for (int i = digits - 1; i >= 0; --i) {
        const quint64 digit = (word >> (4 * i)) & 0xF;
        if (digit > 9)
            return false;
        magnitude = magnitude * 10 + digit;
    }
    *number = negative ? -double(magnitude) : double(magnitude);
    return true;
}

quint64 toBcd(qint64 value, int bits, bool isSignedType)
{
    int digits = bits / 4 - (isSignedType ? 1 : 0);
    const bool negative = value < 0;
    quint64 magnitude = quint64(negative ? -value : value);
    quint64 limit = 1;
    for (int i = 0; i < digits; ++i)
        limit *= 10;
    // Holds the magnitude to the digits that fit: 16 bits take up to 9999 unsigned, but only 999
    // signed, because one nibble is the sign. Without this the leading digits would be dropped
    // silently.
    magnitude = qMin(magnitude, limit - 1);
    quint64 word = 0;
    for (int i = 0; i < digits; ++i) {
        word |= (magnitude % 10) << (4 * i);
        magnitude /= 10;
    }
    if (negative && isSignedType)
        word |= quint64(0xF) << (bits - 4);
    return word;
}

qint64 signExtended(quint64 word, int bits)
{
    const quint64 sign = quint64(1) << (bits - 1);
    // A shift by 64 is undefined in C++, so the full width needs its own mask.
    const quint64 mask = bits == 64 ? ~quint64(0) : (quint64(1) << bits) - 1;
    word &= mask;
    // Flipping the sign bit and subtracting it again spreads it upwards: for 8 bits, 0xFE becomes
    // 0x7E, and 0x7E - 0x80 is -2.
    return qint64((word ^ sign) - sign);
}

// A tag that is no StringTag, or has length 0, counts as two characters, which is one register.
// registerCount, decodeString and encodeString must agree on this length.
unsigned int stringLength(const Tag& tag)
{
    const auto* text = qobject_cast<const StringTag*>(&tag);
    return text && text->getLength() > 0 ? text->getLength() : 2;
}

// Reads up to the tag's length and stops early at a zero byte. Only swapString affects text;
// swap16 and swap32 have no part in it.
QString decodeString(const quint16* registers, const Tag& tag, const ModbusByteOrder& order)
{
    const int length = int(stringLength(tag));
    QByteArray bytes;
    bytes.reserve(length);
    for (int i = 0; i < length; ++i) {
        const quint16 word = registers[i / 2];
        // Even positions use the high byte unless swapString reverses that: "AB" is 0x4142, or
        // 0x4241 when swapped.
        const bool highByte = (i % 2 == 0) != order.swapString;
        const char c = char(highByte ? word >> 8 : word & 0xFF);
        if (c == '\0')
            break;
        bytes.append(c);
    }
    return QString::fromLatin1(bytes);
}

QVector<quint16> encodeString(const QString& text, const Tag& tag, const ModbusByteOrder& order)
{
    const int length = int(stringLength(tag));
    // Longer text is cut to the tag's length. Shorter text leaves zero bytes behind it, which
    // decodeString takes as the end.
    const QByteArray bytes = text.toLatin1().left(length);
    QVector<quint16> registers((length + 1) / 2, 0);
    for (int i = 0; i < bytes.size(); ++i) {
        const bool highByte = (i % 2 == 0) != order.swapString;
        registers[i / 2] |= highByte ? quint16(quint8(bytes.at(i)) << 8) : quint8(bytes.at(i));
    }
    return registers;
}

} // namespace

int ModbusValueCodec::registerCount(const Tag& tag)
{
    if (tag.getType() == TagDataType::String)
        return int((stringLength(tag) + 1) / 2);
    if (tag.getType() == TagDataType::Bool)
        return 1;
    // An 8-bit type gives 8 / 16 = 0 and still needs one register.
    return qMax(1, bitsOf(tag.getType()) / 16);
}

QVariant ModbusValueCodec::decode(const quint16* registers, const Tag& tag, int bit,
                                  const ModbusByteOrder& order)
{
    const unsigned int type = tag.getType();
    // The bit is tested before the type, so a bit address yields a bool for a tag of any type. The
    // byte swap comes first so that bit numbers refer to the corrected word.
    if (bit >= 0)
        return bool((ordered16(registers[0], order) >> bit) & 1);
    if (type == TagDataType::Bool)
        return registers[0] != 0;
    if (type == TagDataType::String)
        return decodeString(registers, tag, order);

    const int bits = bitsOf(type);
    // The mask matters for 8-bit types, which use only the low byte: 0x12FE is read as 0xFE, so -2
    // for Int8 and 254 for UInt8.
    const quint64 word = joinWords(registers, registerCount(tag), order) & (bits == 64 ? ~quint64(0) : (quint64(1) << bits) - 1);
    if (type == TagDataType::Float) {
        const quint32 pattern = quint32(word);
        float number = 0;
        // Copies the bit pattern rather than converting the number: 0x3F800000 becomes 1.0.
        std::memcpy(&number, &pattern, sizeof number);
        return double(number);
    }
    if (type == TagDataType::Double) {
        double number = 0;
        std::memcpy(&number, &word, sizeof number);
        return number;
    }
    if (TagDataType::isBcd(type)) {
        double number = 0;
        return fromBcd(word, bits, isSigned(type), &number) ? QVariant(number) : QVariant();
    }
    return isSigned(type) ? double(signExtended(word, bits)) : double(word);
}

QVector<quint16> ModbusValueCodec::encode(const QVariant& raw, const Tag& tag,
                                          const ModbusByteOrder& order)
{
    const unsigned int type = tag.getType();
    if (type == TagDataType::String)
        return encodeString(raw.toString(), tag, order);
    if (type == TagDataType::Bool)
        return { quint16(raw.toBool() ? 1 : 0) };
    bool ok = false;
    const double number = raw.toDouble(&ok);
    if (!ok)
        return {};

    const int words = registerCount(tag);
    const int bits = bitsOf(type);
    quint64 word = 0;
    if (type == TagDataType::Float) {
        const float single = float(number);
        quint32 pattern = 0;
        std::memcpy(&pattern, &single, sizeof pattern);
        word = pattern;
    } else if (type == TagDataType::Double) {
        std::memcpy(&word, &number, sizeof word);
    } else {
        // Rounded and held inside the raw type's range, as the tag itself does.
        const QVariant typed = TagDataType::fromDouble(number, type);
        if (!typed.isValid())
            return {};
        const qint64 whole = typed.toLongLong();
        word = TagDataType::isBcd(type) ? toBcd(whole, bits, isSigned(type)) : quint64(whole);
        // Clears the sign bits above the type's width. Without it -2 as Int8 would fill the
        // register with 0xFFFE instead of 0x00FE.
        if (bits < 64)
            word &= (quint64(1) << bits) - 1;
    }
    return splitWords(word, words, order);
}

QVariant ModbusValueCodec::toEngineering(const Tag& tag, const QVariant& raw)
{
    const auto* analog = qobject_cast<const AnalogTag*>(&tag);
    // Tags without scaling pass through unchanged, and so does an invalid value, so a failed
    // decode stays recognisable instead of turning into the offset.
    if (!analog || !analog->scale() || !raw.isValid())
        return raw;
    return raw.toDouble() * analog->factor() + analog->offset();
}

QVariant ModbusValueCodec::toRaw(const Tag& tag, const QVariant& engineering)
{
    const auto* analog = qobject_cast<const AnalogTag*>(&tag);
    // The inverse of toEngineering: with factor 0.5 and offset 10, raw 20 is shown as 20 * 0.5 +
    // 10 = 20, and raw 40 as 30, which turns back into 40. A factor of 0 has no inverse, so the
    // value is returned as it is.
    if (!analog || !analog->scale() || analog->factor() == 0)
        return engineering;
    return (engineering.toDouble() - analog->offset()) / analog->factor();
}

} // namespace orvan
