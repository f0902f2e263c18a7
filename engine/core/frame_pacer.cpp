/*
 * Turns elapsed clock time into whole game ticks and carries the remainder from one ticksDue()
 * call to the next; reset() drops both the elapsed time and the remainder.
 */
#include "engine/core/frame_pacer.h"

#include <chrono>

namespace tl::engine {

namespace {
constexpr int64_t kNanosPerSecond = 1000000000;
}

int64_t steadyNanos() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

FramePacer::FramePacer(Clock clock) : clock_(clock ? std::move(clock) : Clock(steadyNanos)) {
  last_ = clock_();
}

int FramePacer::ticksDue() {
  int64_t now = clock_();
  int64_t elapsed = now - last_;
  last_ = now;
  if (elapsed < 0) elapsed = 0;  // a clock that stepped back gives no ticks, never a burst
  if (elapsed > kNanosPerSecond) elapsed = kNanosPerSecond;  // far more than the cap; no overflow
  // Scaling before dividing keeps the remainder exact: 16,666,667 ns x 60 is 1,000,000,020, which
  // gives one tick and carries 20.
  carry_ += elapsed * kTicksPerSecond;
  int64_t ticks = carry_ / kNanosPerSecond;
  carry_ %= kNanosPerSecond;
  if (ticks > kMaxCatchUpTicks) {
    ticks = kMaxCatchUpTicks;
    carry_ = 0;
  }
  return int(ticks);
}

void FramePacer::reset() {
  last_ = clock_();
  carry_ = 0;
}

int64_t FramePacer::nanosUntilNextTick() const {
  int64_t sinceLast = clock_() - last_;
  if (sinceLast < 0) sinceLast = 0;
  // The carry is in scaled units, so the time since the last call is scaled too before the result
  // is divided back to nanoseconds.
  int64_t owed = kNanosPerSecond - carry_ - sinceLast * kTicksPerSecond;
  return owed <= 0 ? 0 : owed / kTicksPerSecond;
}

}  // namespace tl::engine
