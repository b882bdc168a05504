/*
 * Widens the operands to 64 bits before each operation, so that clamp, the one narrowing step,
 * sees the exact result.
 */
#include "ClampedInt.h"

#include <limits>

namespace orvan {
namespace ClampedInt {

int clamp(qint64 value)
{
    return int(qBound<qint64>(std::numeric_limits<int>::min(), value,
                              std::numeric_limits<int>::max()));
}

int distance(int a, int b)
{
    return clamp(qAbs(qint64(a) - qint64(b)));
}

int difference(int a, int b)
{
    return clamp(qint64(a) - qint64(b));
}

int product(int a, int factor)
{
    // 3000000 * 1000 is 3000000000 in 64 bits and comes back as 2147483647.
    return clamp(qint64(a) * qint64(factor));
}

} // namespace ClampedInt
} // namespace orvan
