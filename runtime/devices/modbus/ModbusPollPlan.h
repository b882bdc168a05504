#pragma once

#include <QModbusDataUnit>
#include <QVector>

namespace orvan {

// The read requests that cover a set of address spans: spans of one table, sorted, are
// merged while the request stays within the protocol's limit (125 registers, 2000 bits),
// and a gap is read along when it is short enough to cost less than another request.
class ModbusPollPlan
{
public:
    struct Span
    {
        QModbusDataUnit::RegisterType table = QModbusDataUnit::Invalid;
        int address = 0;
        int count = 1;
    };

    struct Request
    {
        QModbusDataUnit::RegisterType table = QModbusDataUnit::Invalid;
        int address = 0;
        int count = 0;
        QVector<int> spans; // indexes into the spans given to plan()
    };

    static constexpr int maxRegisters = 125;
    static constexpr int maxBits = 2000;
    // The longest gap read along: about what a request of its own costs on the wire.
    static constexpr int maxRegisterGap = 8;
    static constexpr int maxBitGap = 128;

    // A span longer than the limit gets a request of its own.
    static QVector<Request> plan(const QVector<Span>& spans);
};

} // namespace orvan
