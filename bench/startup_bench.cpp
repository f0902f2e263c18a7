// Start-up: from nothing to the first drawn title frame; building the run scene.
#include <benchmark/benchmark.h>

#include "app/game_app.h"
#include "bench/bench_support.h"
#include "engine/core/engine.h"
#include "scenes/game/scene_game.h"

namespace {

void BM_StartToFirstTitleFrame(benchmark::State& state) {
  for (auto _ : state) {
    tl::bench::Session session;
    auto* app = new tl::GameApp();
    app->applicationDidFinishLaunching();
    tl::engine::Director::getInstance()->tick();
    tl::engine::Director::getInstance()->render();
    state.PauseTiming();
    delete app;
    state.ResumeTiming();
  }
}
// The texture cache lives for the whole process, so only the first iteration pays for reading
// files; one iteration measures a cold start.
BENCHMARK(BM_StartToFirstTitleFrame)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_BuildRunScene(benchmark::State& state) {
  tl::bench::Session session;
  for (auto _ : state) {
    tl::SceneGame* game = session.runScene(7);
    benchmark::DoNotOptimize(game);
  }
}
// First build (cold caches), then again (everything cached).
BENCHMARK(BM_BuildRunScene)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->Name("BuildRunScene/first");
BENCHMARK(BM_BuildRunScene)
    ->Iterations(20)
    ->Unit(benchmark::kMillisecond)
    ->Name("BuildRunScene/again");

}  // namespace

BENCHMARK_MAIN();
