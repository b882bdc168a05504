/*
 * Builds the requests in one pass over the spans sorted by table and address. Sorting makes it
 * enough to compare a span with the last request, which it either extends or leaves behind for a
 * new one. Only indexes are sorted, so the numbers stored in a request still refer to the caller's
 * order.
 */
#include "devices/modbus/ModbusPollPlan.h"

#include <algorithm>
#include <numeric>

namespace orvan {

namespace {

bool isBitTable(QModbusDataUnit::RegisterType table)
{
    return table == QModbusDataUnit::Coils || table == QModbusDataUnit::DiscreteInputs;
}

} // namespace

QVector<ModbusPollPlan::Request> ModbusPollPlan::plan(const QVector<Span>& spans)
{
    QVector<int> order(spans.size());
    std::iota(order.begin(), order.end(), 0);
    std::sort(order.begin(), order.end(), [&spans](int a, int b) {
        if (spans[a].table != spans[b].table)
            return spans[a].table < spans[b].table;
        return spans[a].address < spans[b].address;
    });

    QVector<Request> requests;
    for (int index : qAsConst(order)) {
        const Span& span = spans[index];
        const bool bits = isBitTable(span.table);
        const int limit = bits ? maxBits : maxRegisters;
        const int gap = bits ? maxBitGap : maxRegisterGap;
        const int end = span.address + span.count;
        if (!requests.isEmpty()) {
            Request& last = requests.last();
            const int lastEnd = last.address + last.count;
            // With registers 0 and 1 in the request, lastEnd is 2: a span at 10 joins, one at 11
            // starts a new request.
            if (last.table == span.table && span.address <= lastEnd + gap
                && qMax(end, lastEnd) - last.address <= limit) {
                // A duplicate or enclosed span leaves the count unchanged but is still listed.
                last.count = qMax(end, lastEnd) - last.address;
                last.spans.append(index);
                continue;
            }
        }
        Request request;
        request.table = span.table;
        request.address = span.address;
        request.count = span.count;
        request.spans.append(index);
        requests.append(request);
    }
    return requests;
}

} // namespace orvan
