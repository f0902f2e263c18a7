// One world frame of a busy late stage on the null backend.
#include <benchmark/benchmark.h>

#include "bench/bench_support.h"
#include "engine/core/engine.h"
#include "scenes/game/scene_game.h"

namespace {

void keepRunning(tl::SceneGame& game) {
  // Stay inside the stage for ever: the score would otherwise reach the finish line.
  if (game.score > game.stageTargetScore - 10) game.score = game.stageStartScore + 30;
}

void BM_WorldFrame(benchmark::State& state) {
  tl::bench::Session session;
  tl::SceneGame* game = session.runScene(int(state.range(0)));
  session.makeBusy(*game);
  for (int i = 0; i < 120; ++i) session.tick();
  long quietFrames = 0, quietAllocations = 0;
  for (auto _ : state) {
    keepRunning(*game);
    size_t before = game->getChildrenCount();
    long allocs = tl::bench::allocationCount();
    game->update(1.0f / 60);
    if (game->getChildrenCount() <= before) {
      ++quietFrames;
      quietAllocations += tl::bench::allocationCount() - allocs;
    }
    benchmark::DoNotOptimize(game->score);
  }
  state.counters["children"] = double(game->getChildrenCount());
  state.counters["quiet_frames"] = double(quietFrames);
  state.counters["allocs_per_quiet_frame"] =
      quietFrames ? double(quietAllocations) / double(quietFrames) : 0.0;
}
BENCHMARK(BM_WorldFrame)->Arg(25)->Arg(60)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_FullTick(benchmark::State& state) {
  tl::bench::Session session;
  tl::SceneGame* game = session.runScene(int(state.range(0)));
  session.makeBusy(*game);
  for (int i = 0; i < 120; ++i) session.tick();
  for (auto _ : state) {
    keepRunning(*game);
    session.tick();
  }
}
BENCHMARK(BM_FullTick)->Arg(25)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace

BENCHMARK_MAIN();
