#include "engine/core/frame_pacer.h"

#include <gtest/gtest.h>

#include <cmath>

namespace tl::engine {
namespace {

struct FakeClock {
  int64_t now = 1000;
  FramePacer::Clock fn() {
    return [this] { return now; };
  }
};

constexpr int64_t kSecond = 1000000000;

// Presents `presents` frames at `hz` and returns the game ticks run.
long ticksAtRefreshRate(double hz, int presents, FakeClock* clock, FramePacer* pacer) {
  long ticks = 0;
  double t = double(clock->now);
  for (int i = 0; i < presents; ++i) {
    t += double(kSecond) / hz;
    clock->now = int64_t(std::llround(t));
    ticks += pacer->ticksDue();
  }
  return ticks;
}

TEST(FramePacer, RunsSixtyTicksPerSecondWhateverTheRefreshRate) {
  for (double hz : {30.0, 60.0, 75.0, 120.0, 144.0, 240.0}) {
    FakeClock clock;
    FramePacer pacer(clock.fn());
    int seconds = 10;
    long ticks = ticksAtRefreshRate(hz, int(hz * seconds), &clock, &pacer);
    EXPECT_NEAR(ticks, 60 * seconds, 1) << "at " << hz << " Hz";
  }
}

TEST(FramePacer, At144HzEachPresentRunsZeroOrOneTick) {
  FakeClock clock;
  FramePacer pacer(clock.fn());
  long total = 0;
  for (int second = 1; second <= 5; ++second) {
    long inSecond = 0;
    double t = double(clock.now);
    for (int i = 0; i < 144; ++i) {
      t += double(kSecond) / 144;
      clock.now = int64_t(std::llround(t));
      int due = pacer.ticksDue();
      EXPECT_GE(due, 0);
      EXPECT_LE(due, 1) << "a 144 Hz present never owes two ticks";
      inSecond += due;
    }
    total += inSecond;
    EXPECT_NEAR(inSecond, 60, 1) << "second " << second;
  }
  EXPECT_NEAR(total, 300, 1);
}

// A browser's frame clock: requestAnimationFrame's time stamps are milliseconds, coarsened (to
// 0.1 ms here), at 90, 120 or 144 Hz; the page hands them on as they come. Every whole second
// ends with 60 ticks a second run in all, never drifting by a tick, and no present owes two.
TEST(FramePacer, ADrivenBrowserFrameClockRunsExactlySixtyTicksEverySecond) {
  for (double hz : {90.0, 120.0, 144.0}) {
    double ms = 1234.5;
    FramePacer pacer([&ms] { return int64_t(ms * 1e6); });
    long ticks = 0;
    for (int second = 1; second <= 20; ++second) {
      // Ticks due by the end of this second: the frames' stamps up to it, 0.1 ms grains.
      for (int i = 0; i < int(hz); ++i) {
        ms = std::round((1234.5 + (double(second - 1) + double(i + 1) / hz) * 1000) * 10) / 10;
        const int due = pacer.ticksDue();
        EXPECT_LE(due, 1) << hz << " Hz: one present, at most one tick";
        ticks += due;
      }
      EXPECT_NEAR(ticks, 60L * second, 1) << hz << " Hz, second " << second;
    }
  }
}

// A slow phone's busy run: frames 60 to 125 ms apart (8 to 16 frames a second, uneven). The
// catch-up keeps 60 ticks a second over every 6-second span.
TEST(FramePacer, CatchUpHoldsSixtyTicksASecondOnASlowPhone) {
  FakeClock clock;
  FramePacer pacer(clock.fn());
  const int64_t gaps[] = {60, 125, 83, 97, 110, 71, 118, 66, 104, 90};  // milliseconds
  long spanTicks = 0;
  int64_t spanStart = clock.now;
  for (int frame = 0; frame < 400; ++frame) {
    clock.now += gaps[frame % 10] * 1000000;
    spanTicks += pacer.ticksDue();
    if (clock.now - spanStart >= 6 * kSecond) {
      const double seconds = double(clock.now - spanStart) / double(kSecond);
      EXPECT_NEAR(double(spanTicks) / seconds, 60.0, 0.2) << "span ending at frame " << frame;
      spanTicks = 0;
      spanStart = clock.now;
    }
  }
}

TEST(FramePacer, CatchUpAfterAStallIsCapped) {
  FakeClock clock;
  FramePacer pacer(clock.fn());
  clock.now += 3 * kSecond;  // a long stall (a breakpoint, a slow disk)
  EXPECT_EQ(pacer.ticksDue(), FramePacer::kMaxCatchUpTicks);
  clock.now += kSecond / 60 + 1;
  EXPECT_EQ(pacer.ticksDue(), 1) << "the rest of the stall is dropped, not paid later";
}

TEST(FramePacer, ResetForgetsTheTimeAway) {
  FakeClock clock;
  FramePacer pacer(clock.fn());
  clock.now += 60 * kSecond;  // hidden for a minute
  pacer.reset();
  EXPECT_EQ(pacer.ticksDue(), 0);
  clock.now += kSecond / 60 + 1;
  EXPECT_EQ(pacer.ticksDue(), 1);
}

TEST(FramePacer, AClockThatStepsBackGivesNoTicks) {
  FakeClock clock;
  clock.now = 10 * kSecond;
  FramePacer pacer(clock.fn());
  clock.now -= kSecond;
  EXPECT_EQ(pacer.ticksDue(), 0);
  clock.now += kSecond / 60 + 1;
  EXPECT_EQ(pacer.ticksDue(), 1);
}

TEST(FramePacer, TellsHowLongUntilTheNextTick) {
  FakeClock clock;
  FramePacer pacer(clock.fn());
  EXPECT_NEAR(double(pacer.nanosUntilNextTick()), double(kSecond) / 60, 2);
  clock.now += kSecond / 120;
  EXPECT_NEAR(double(pacer.nanosUntilNextTick()), double(kSecond) / 120, 2);
}

}  // namespace
}  // namespace tl::engine
