// One world frame of a busy late stage on the null backend.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

#include "bench/bench_support.h"
#include "engine/core/engine.h"
#include "scenes/game/scene_game.h"

namespace {

using tl::bench::Session;

/// Arguments: the stage, and how many untagged sprites crowd the scene.
void BM_WorldFrame(benchmark::State& state) {
  // Sets up a busy stage, then times the bare scene update, leaving the upkeep that keeps the
  // stage busy outside the clock.
  Session session;
  tl::SceneGame* game = session.runScene(int(state.range(0)));
  session.makeBusy(*game);
  Session::addCrowd(*game, int(state.range(1)));
  // These warm-up ticks run before the timed loop, so their cost is not in the result.
  for (int i = 0; i < 120; ++i) session.tick();
  for (auto _ : state) {
    game->update(1.0f / 60);
    // The clock stops only on frames that need topping up, because pausing and resuming it has a
    // cost of its own that would weigh on a short frame.
    if (Session::needsKeepBusy(*game)) {
      state.PauseTiming();
      Session::keepBusy(*game);
      state.ResumeTiming();
    }
    // A stage that has ended or opened its shop no longer does the work being measured, so the run
    // is marked as an error instead of reporting a figure.
    if (game->isGameOver || game->isShopOpen) {
      state.SkipWithError("the busy run stopped");
      break;
    }
  }
  state.counters["children"] = double(game->getChildrenCount());
}

/// Heap allocations of world frames on which nothing new entered the scene (goal: none).
void BM_WorldFrameQuietAllocations(benchmark::State& state) {
  Session session;
  tl::SceneGame* game = session.runScene(int(state.range(0)));
  session.makeBusy(*game);
  for (int i = 0; i < 120; ++i) session.tick();
  long quietFrames = 0, quietAllocations = 0;
  std::vector<const tl::engine::Node*> before;
  before.reserve(1024);
  for (auto _ : state) {
    before.assign(game->getChildren().begin(), game->getChildren().end());
    std::sort(before.begin(), before.end());
    // The counter is read after the snapshot is filled and sorted, so only allocations made during
    // the update are counted.
    long allocs = tl::bench::allocationCount();
    game->update(1.0f / 60);
    long made = tl::bench::allocationCount() - allocs;
    bool spawned = false;
    for (const tl::engine::Node* child : game->getChildren()) {
      // The children are matched by address against the sorted snapshot; one unknown address makes
      // the frame count as not quiet.
      spawned = spawned || !std::binary_search(before.begin(), before.end(), child);
    }
    if (!spawned) {
      ++quietFrames;
      quietAllocations += made;
    }
    // Topping up comes after the frame is judged, so whatever it adds is already in the next
    // snapshot and is not taken for a spawn.
    Session::keepBusy(*game);
  }
  state.counters["quiet_frames"] = double(quietFrames);
  state.counters["allocations_on_quiet_frames"] = double(quietAllocations);
}
BENCHMARK(BM_WorldFrameQuietAllocations)->Arg(25)->Iterations(20000);

// The first and third rows share stage 25 and differ only in the crowd, 0 against 1600 sprites,
// which shows what the crowd costs.
BENCHMARK(BM_WorldFrame)
    ->Args({25, 0})
    ->Args({60, 0})
    ->Args({25, 1600})
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

// Times the session's whole tick instead of the scene update alone, with the topping up after each
// tick kept off the clock.
void BM_FullTick(benchmark::State& state) {
  Session session;
  tl::SceneGame* game = session.runScene(int(state.range(0)));
  session.makeBusy(*game);
  for (int i = 0; i < 120; ++i) session.tick();
  for (auto _ : state) {
    session.tick();
    state.PauseTiming();
    Session::keepBusy(*game);
    state.ResumeTiming();
  }
}
BENCHMARK(BM_FullTick)->Arg(25)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace

BENCHMARK_MAIN();
