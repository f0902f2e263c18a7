/*
 * Checks the wall clock that follows the system until it is set or advanced, and from then on
 * moves only when told to. The clock is shared by the whole process, so the fixture hands it back
 * to the system after each test, even a failed one.
 */
#include "engine/core/clock.h"

#include <gtest/gtest.h>

#include <ctime>
#include <limits>

namespace tl::engine {
namespace {

class WallClock : public ::testing::Test {
 protected:
  void TearDown() override { useSystemWallTime(); }
};

TEST_F(WallClock, FollowsTheSystemUntilSet) {
  useSystemWallTime();
  EXPECT_FALSE(isWallTimeSet());
  std::time_t before = std::time(nullptr);
  std::time_t seen = wallTime();
  EXPECT_LE(before, seen);
  EXPECT_LE(seen, std::time(nullptr));
}

TEST_F(WallClock, SetClockStaysFrozenAndReturnsToSystemWhenAsked) {
  setWallTime(1700000000);
  EXPECT_TRUE(isWallTimeSet());
  EXPECT_EQ(wallTime(), 1700000000);
  EXPECT_EQ(wallTime(), 1700000000);
  useSystemWallTime();
  EXPECT_FALSE(isWallTimeSet());
  EXPECT_GT(wallTime(), 1700000000);
}

// Fractions have to add up without drift: 59 steps of 1/60 are still 0 seconds, 60 are exactly 1,
// and a day of 5184000 steps may not lose one. Three steps of 2.5 make 7.5, read as 7.
TEST_F(WallClock, FrameStepsAddWholeSecondsExactly) {
  struct Case {
    double step;
    long steps;
    long expectedSeconds;
  };
  const Case cases[] = {
      {1.0 / 60, 59, 0},
      {1.0 / 60, 60, 1},
      {1.0 / 60, 61, 1},
      {1.0 / 60, 300 * 60, 300},
      {1.0 / 60, 86400L * 60, 86400},
      {1.0 / 30, 30, 1},
      {0.1, 10, 1},
      {0.25, 3, 0},
      {2.5, 3, 7},
  };
  for (const Case& c : cases) {
    setWallTime(1000);
    for (long i = 0; i < c.steps; ++i) advanceWallTime(c.step);
    EXPECT_EQ(wallTime(), 1000 + c.expectedSeconds) << c.steps << " steps of " << c.step << " s";
  }
}

TEST_F(WallClock, BackwardAndNonsenseStepsBehave) {
  setWallTime(1000);
  // 999.5 reads as 999: the time is rounded down, not towards the old value.
  advanceWallTime(-0.5);
  EXPECT_EQ(wallTime(), 999);
  advanceWallTime(0.5);
  EXPECT_EQ(wallTime(), 1000);
  advanceWallTime(std::numeric_limits<double>::infinity());
  advanceWallTime(std::numeric_limits<double>::quiet_NaN());
  // Finite, but far beyond what a time can hold, so it is ignored too.
  advanceWallTime(1e300);
  EXPECT_EQ(wallTime(), 1000) << "infinite and NaN steps must be ignored";
}

TEST_F(WallClock, AdvancingAnUnsetClockStartsFromTheSystemTime) {
  useSystemWallTime();
  std::time_t now = std::time(nullptr);
  advanceWallTime(300);
  EXPECT_TRUE(isWallTimeSet());
  EXPECT_GE(wallTime(), now + 300);
  EXPECT_LE(wallTime(), std::time(nullptr) + 300);
}

}  // namespace
}  // namespace tl::engine
