#include "engine/core/portable_math.h"

#include <cmath>
#include <limits>

namespace tl::engine {

namespace {

// pi/2 in two parts, the first with trailing zero bits, so that k times it is exact for every
// quadrant count k below 2^20: angles far past that lose precision (ours stay within a turn).
constexpr double kTwoOverPi = 0.63661977236758134308;
constexpr double kHalfPiHigh = 1.57079632673412561417;
constexpr double kHalfPiLow = 6.07710050650619224932e-11;

// Taylor series on [-pi/4, pi/4] in double: their error lies far below a float's last place.
double sinNear0(double x) {
  const double x2 = x * x;
  double p = -1.0 / 1307674368000.0;
  p = p * x2 + 1.0 / 6227020800.0;
  p = p * x2 - 1.0 / 39916800.0;
  p = p * x2 + 1.0 / 362880.0;
  p = p * x2 - 1.0 / 5040.0;
  p = p * x2 + 1.0 / 120.0;
  p = p * x2 - 1.0 / 6.0;
  return x + x * x2 * p;
}

double cosNear0(double x) {
  const double x2 = x * x;
  double p = 1.0 / 20922789888000.0;
  p = p * x2 - 1.0 / 87178291200.0;
  p = p * x2 + 1.0 / 479001600.0;
  p = p * x2 - 1.0 / 3628800.0;
  p = p * x2 + 1.0 / 40320.0;
  p = p * x2 - 1.0 / 720.0;
  p = p * x2 + 1.0 / 24.0;
  p = p * x2 - 1.0 / 2.0;
  return 1.0 + x2 * p;
}

}  // namespace

void portableSinCos(float radians, float* sine, float* cosine) {
  const double x = double(radians);
  if (x == 0) {  // keeps the sign of a zero, as sin does
    *sine = radians, *cosine = 1.0f;
    return;
  }
  if (!std::isfinite(x) || std::fabs(x) > 1e6) {
    *sine = *cosine = std::numeric_limits<float>::quiet_NaN();
    return;
  }
  const double k = std::floor(x * kTwoOverPi + 0.5);
  const double r = (x - k * kHalfPiHigh) - k * kHalfPiLow;
  const double s = sinNear0(r);
  const double c = cosNear0(r);
  switch (((long(k) % 4) + 4) % 4) {
    case 0:
      *sine = float(s), *cosine = float(c);
      break;
    case 1:
      *sine = float(c), *cosine = float(-s);
      break;
    case 2:
      *sine = float(-s), *cosine = float(-c);
      break;
    default:
      *sine = float(-c), *cosine = float(s);
      break;
  }
}

}  // namespace tl::engine
