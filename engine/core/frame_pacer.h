// Fixed-tick pacing, shared by the desktop and the browser programs: how many 1/60 s game ticks
// are due, measured on a monotonic clock, whatever the display's refresh rate. Time is kept in
// whole nanoseconds times the tick rate, so no rounding drifts over a long session.
#pragma once

#include <cstdint>
#include <functional>

namespace tl::engine {

class FramePacer {
 public:
  /// Monotonic nanoseconds.
  using Clock = std::function<int64_t()>;
  static constexpr int kTicksPerSecond = 60;
  /// Most ticks run at once after a stall; the rest of the stall is dropped. A slow phone shows
  /// 8 to 15 frames a second in a busy run and must still run 60 ticks a second: 8 ticks cover
  /// a frame of up to 133 ms, while a real stall (a breakpoint, a hidden tab) is still cut short.
  static constexpr int kMaxCatchUpTicks = 8;

  /// Uses the steady clock unless another is given (tests inject one).
  explicit FramePacer(Clock clock = {});
  /// Ticks to run now (0 to kMaxCatchUpTicks) for the time since the previous call.
  int ticksDue();
  /// Forgets the time that passed (after the window was hidden, or a long load): no burst.
  void reset();
  /// Nanoseconds until the next tick is due.
  int64_t nanosUntilNextTick() const;

 private:
  Clock clock_;
  int64_t last_ = 0;
  int64_t carry_ = 0;  // leftover time in nanoseconds x kTicksPerSecond
};

/// The steady clock in nanoseconds.
int64_t steadyNanos();

}  // namespace tl::engine
