#pragma once

#include <QtGlobal>

#include <deque>
#include <utility>

namespace orvan {

// Maximum, minimum, sum and count of a window of values that grows at the newest end and
// shrinks at the oldest, each step O(1) amortized: the extremes are kept in monotonic queues
// of the values that can still become the window's maximum or minimum. A position without a
// number (a text, an empty cell) takes its place in the window but counts for nothing.
class RunningStatistics
{
public:
    void append(double value);
    void appendNothing();
    // Drops the oldest position; its number, if it had one, leaves the totals.
    void dropOldest(bool hadNumber, double value);
    void clear();

    int count() const { return numbers; }
    double sum() const { return double(total); }
    double maximum() const;
    double minimum() const;

private:
    using Queue = std::deque<std::pair<qint64, double>>;
    // Keeps only values that a later one does not beat: front is the extreme of the window.
    template<typename Beats>
    static void push(Queue& queue, qint64 position, double value, Beats beats);
    void dropExpired(Queue& queue) const;

    Queue maxima;
    Queue minima;
    long double total = 0;
    int numbers = 0;
    qint64 appended = 0;
    qint64 dropped = 0;
};

} // namespace orvan
