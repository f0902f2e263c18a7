// One cold start in a fresh process, timed by bench_startup from outside (a process keeps its
// textures, fonts and record for its whole life, so only its first start is a cold one).
//
// Usage: bench_startup_probe title|run-scene null|sdl SAVE_DIR
//   title      starts the game the way the desktop program does (record load in GameApp's
//              constructor, launch, first tick) and draws the first title frame, then prints
//              "drawn <ms since main>"; the record is saved afterwards so the next start loads one.
//   run-scene  sets up the headless session of the benchmarks (untimed), then builds the run
//              scene of stage 7 and prints "built <ms> drawn <ms>": the build (scene, first
//              tick) and its first frame.
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "app/game_app.h"
#include "bench/bench_support.h"
#include "engine/backends/null/null_backend.h"
#include "engine/core/engine.h"
#include "record/player_record.h"
#include "scenes/game/scene_game.h"

#ifdef TIDELARK_BENCH_SDL
#include <SDL.h>
#include <stdlib.h>

#include "engine/backends/sdl2/sdl_render_backend.h"
#endif

namespace {

using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

/// The renderer of the run: the null backend, or the SDL software renderer off screen as the
/// desktop program makes it without a display.
std::unique_ptr<tl::engine::RenderBackend> makeRenderer(bool sdl) {
#ifdef TIDELARK_BENCH_SDL
  if (sdl) {
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    if (SDL_Init(0) != 0) return nullptr;
    auto backend = tl::engine::SdlRenderBackend::createOffscreen();
    if (!backend->isReady()) return nullptr;
    return backend;
  }
#endif
  if (sdl) return nullptr;
  return std::make_unique<tl::engine::NullRenderBackend>();
}

int startTitle(bool sdl, const std::string& saveDir, Clock::time_point start) {
  tl::engine::setLogLevel(tl::engine::LogLevel::Off);
  tl::engine::setAssetRoot(TIDELARK_ASSET_DIR);
  tl::PlayerStore().setDirectory(saveDir);
  std::unique_ptr<tl::engine::RenderBackend> renderer = makeRenderer(sdl);
  if (!renderer) {
    std::fprintf(stderr, "no renderer\n");
    return 1;
  }
  tl::engine::NullAudioBackend audio;
  auto* director = tl::engine::Director::getInstance();
  director->setRenderBackend(renderer.get());
  tl::engine::AudioEngine::getInstance().setBackend(&audio);
  auto app = std::make_unique<tl::GameApp>();
  app->applicationDidFinishLaunching();
  director->tick();
  director->render();
  std::printf("drawn %.3f\n", msSince(start));
  std::fflush(stdout);
  app->SaveData(true);
  director->reset();
  director->setRenderBackend(nullptr);
  tl::engine::AudioEngine::getInstance().setBackend(nullptr);
  return 0;
}

int buildRunScene(bool sdl) {
  std::unique_ptr<tl::engine::RenderBackend> renderer = makeRenderer(sdl);
  if (!renderer) {
    std::fprintf(stderr, "no renderer\n");
    return 1;
  }
  auto* director = tl::engine::Director::getInstance();
  double built = 0, drawn = 0;
  {
    tl::bench::Session session;
    director->setRenderBackend(renderer.get());
    Clock::time_point t0 = Clock::now();
    tl::SceneGame* game = session.runScene(7);
    built = msSince(t0);
    Clock::time_point t1 = Clock::now();
    director->render();
    drawn = msSince(t1);
    if (!game) {
      std::fprintf(stderr, "no run scene\n");
      return 1;
    }
  }
  std::printf("built %.3f drawn %.3f\n", built, drawn);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  Clock::time_point start = Clock::now();
  if (argc != 4 || (std::strcmp(argv[2], "null") != 0 && std::strcmp(argv[2], "sdl") != 0)) {
    std::fprintf(stderr, "usage: bench_startup_probe title|run-scene null|sdl SAVE_DIR\n");
    return 2;
  }
  bool sdl = std::strcmp(argv[2], "sdl") == 0;
  if (std::strcmp(argv[1], "title") == 0) return startTitle(sdl, argv[3], start);
  if (std::strcmp(argv[1], "run-scene") == 0) return buildRunScene(sdl);
  std::fprintf(stderr, "unknown probe %s\n", argv[1]);
  return 2;
}
