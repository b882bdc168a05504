/*
 * Meters events by elapsed time, with no timer: checking or spending first credits the time passed
 * since the last refill.
 */
#include "devices/RateBucket.h"

#include <algorithm>
#include <cmath>

namespace orvan {

RateBucket::RateBucket(double perSecond)
    : perSecond(perSecond)
    , allowance(perSecond)
{
    clock.start();
}

void RateBucket::refill()
{
    allowance = std::min(perSecond, allowance + clock.restart() * perSecond / 1000.0);
}

bool RateBucket::take()
{
    refill();
    if (allowance < 1.0)
        return false;
    allowance -= 1.0;
    return true;
}

bool RateBucket::available()
{
    refill();
    return allowance >= 1.0;
}

void RateBucket::spend(double count)
{
    refill();
    allowance -= count;
}

int RateBucket::waitMs() const
{
    // Reads the allowance of the last refill; at 30 a second, 0.5 left gives 16.7, so 17 ms.
    return allowance >= 1.0 ? 0 : int(std::ceil((1.0 - allowance) * 1000.0 / perSecond));
}

} // namespace orvan
