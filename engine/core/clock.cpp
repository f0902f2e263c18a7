// Wall clock: the system's time, or a clock that tests and scripted runs set and advance.
#include "engine/core/clock.h"

#include <cmath>
#include <cstdint>

namespace tl::engine {

namespace {

// A set clock keeps whole seconds and the fraction apart. The fraction carries into the seconds
// when it comes within kCarrySlack of one, so sixty advances of 1/60 s (which sum to a hair
// under 1.0 in floating point) add exactly one second, and the error never builds up.
constexpr double kCarrySlack = 1e-9;

bool gSet = false;
int64_t gSeconds = 0;
double gFraction = 0;  // 0 <= gFraction < 1

}  // namespace

std::time_t wallTime() {
  if (!gSet) return std::time(nullptr);
  return static_cast<std::time_t>(gSeconds);
}

void setWallTime(std::time_t t) {
  gSet = true;
  gSeconds = static_cast<int64_t>(t);
  gFraction = 0;
}

void advanceWallTime(double s) {
  if (!gSet) setWallTime(std::time(nullptr));
  // Past a century per step the request is nonsense; ignore it rather than overflow.
  if (!std::isfinite(s) || std::fabs(s) > 3.2e9) return;
  double whole = std::floor(s);
  gSeconds += static_cast<int64_t>(whole);
  gFraction += s - whole;
  if (gFraction >= 1.0 - kCarrySlack) {
    gSeconds += 1;
    gFraction = gFraction - 1.0 > 0 ? gFraction - 1.0 : 0;
  }
}

void useSystemWallTime() {
  gSet = false;
  gSeconds = 0;
  gFraction = 0;
}

bool isWallTimeSet() {
  return gSet;
}

}  // namespace tl::engine
