/*
 * Keeps the extremes and the total of a sliding window. Appending and dropping number the
 * positions with two counters, and a queue entry older than the dropped count has left the window.
 * Callers must drop values in the order they appended them.
 */
#include "gui/dataviews/RunningStatistics.h"

#include <functional>
#include <limits>

namespace orvan {

template<typename Beats>
void RunningStatistics::push(Queue& queue, qint64 position, double value, Beats beats)
{
    // An equal value is replaced too, as the later one stays longer. After 5, 3, 4 maxima holds 5,
    // 4; dropping the 5 leaves 4 as the maximum.
    while (!queue.empty() && !beats(queue.back().second, value))
        queue.pop_back();
    queue.emplace_back(position, value);
}

void RunningStatistics::append(double value)
{
    const qint64 position = appended++;
    push(maxima, position, value, std::greater<double>());
    push(minima, position, value, std::less<double>());
    total += value;
    ++numbers;
}

void RunningStatistics::appendNothing()
{
    ++appended;
}

void RunningStatistics::dropExpired(Queue& queue) const
{
    while (!queue.empty() && queue.front().first < dropped)
        queue.pop_front();
}

void RunningStatistics::dropOldest(bool hadNumber, double value)
{
    if (dropped >= appended)
        return;
    ++dropped;
    dropExpired(maxima);
    dropExpired(minima);
    if (!hadNumber)
        return;
    --numbers;
    // With no number left the total starts again from an exact zero.
    total = numbers ? total - value : 0;
}

void RunningStatistics::clear()
{
    *this = RunningStatistics();
}

double RunningStatistics::maximum() const
{
    return maxima.empty() ? -std::numeric_limits<double>::infinity() : maxima.front().second;
}

double RunningStatistics::minimum() const
{
    return minima.empty() ? std::numeric_limits<double>::infinity() : minima.front().second;
}

} // namespace orvan
