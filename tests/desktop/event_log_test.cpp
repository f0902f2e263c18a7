// The event log keeps the newest events up to its cap, oldest first, however long a program runs
// without a dump; a dump's clear starts it afresh.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/log.h"
#include "script/event_ring.h"
#include "script/state_dump.h"
#include "tests/harness/log_capture.h"

namespace tl::script {
namespace {

std::vector<int> contents(const EventRing<int>& ring) {
  std::vector<int> out;
  ring.forEach([&out](int v) { out.push_back(v); });
  return out;
}

TEST(EventRing, KeepsTheNewestOldestFirst) {
  struct Case {
    int pushed;  // 1, 2, ... up to this into a ring of three
    std::vector<int> kept;
  } cases[] = {
      {0, {}}, {2, {1, 2}}, {3, {1, 2, 3}}, {4, {2, 3, 4}}, {7, {5, 6, 7}}, {9, {7, 8, 9}},
  };
  for (const Case& c : cases) {
    EventRing<int> ring(3);
    for (int v = 1; v <= c.pushed; ++v) ring.push(v);
    EXPECT_EQ(contents(ring), c.kept) << c.pushed << " pushed";
  }
  EventRing<int> ring(3);
  for (int v = 1; v <= 5; ++v) ring.push(v);
  ring.clear();
  ring.push(6);
  EXPECT_EQ(contents(ring), std::vector<int>{6}) << "after a clear";
}

TEST(EventLogCap, ALongRunWithoutADumpKeepsTheNewestLogLines) {
  test::LogCapture capture;  // the event log reads the captured lines
  EventLog events(nullptr);
  const int lines = int(EventLog::kMaxEvents) + 25;
  for (int i = 0; i < lines; ++i) {
    engine::log("line %d", i);
    events.collect();
  }
  Json state;
  events.addTo(&state);
  const Json& log = state["log"];
  ASSERT_EQ(log.size(), EventLog::kMaxEvents);
  EXPECT_EQ(log.front(), "line 25") << "the oldest kept";
  EXPECT_EQ(log.back(), "line " + std::to_string(lines - 1));
}

}  // namespace
}  // namespace tl::script
