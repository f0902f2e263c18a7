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
