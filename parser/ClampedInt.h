#pragma once

#include <QtGlobal>

namespace orvan {

// Integer arithmetic on numbers read from project files. Any int a file holds may be at the
// ends of the range, so sums, differences and unit conversions are computed in 64 bits and
// clamped to the int range instead of overflowing.
namespace ClampedInt {

int clamp(qint64 value);
// |a - b|, as widths and heights from two corners.
int distance(int a, int b);
// a - b, as offsets from an origin.
int difference(int a, int b);
// a * factor, as a count of seconds or tenths turned into milliseconds.
int product(int a, int factor);

} // namespace ClampedInt
} // namespace orvan
