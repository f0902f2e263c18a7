// Peak memory of a long autoplay session: prints the resident size and the live heap every
// simulated minute, then the peak and the growth after the first minute.
// Usage: bench_session_memory [minutes] [null|sdl]
//   null (default) draws nothing; sdl draws every frame with the SDL software renderer off
//   screen, so decoded images, text textures and the SDL libraries count too.
#include <malloc.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>

#include "app/game_app.h"
#include "autoplay/autoplay.h"
#include "bench/bench_support.h"
#include "engine/core/engine.h"
#include "record/player_record.h"

#ifdef TIDELARK_BENCH_SDL
#include <SDL.h>
#include <stdlib.h>

#include "engine/backends/sdl2/sdl_render_backend.h"
#endif

namespace {

/// A field of /proc/self/status in kB (VmRSS: now, VmHWM: the peak so far).
long statusKb(const char* field) {
  std::ifstream status("/proc/self/status");
  std::string line;
  size_t n = std::strlen(field);
  while (std::getline(status, line)) {
    if (line.compare(0, n, field) == 0 && line.size() > n && line[n] == ':')
      return std::atol(line.c_str() + n + 1);
  }
  return -1;
}

long heapKb() {
  struct mallinfo2 info = mallinfo2();
  return long((info.uordblks + info.hblkhd) / 1024);
}

}  // namespace

int main(int argc, char** argv) {
  int minutes = argc > 1 ? std::atoi(argv[1]) : 10;
  bool sdl = argc > 2 && std::strcmp(argv[2], "sdl") == 0;
  if (minutes <= 0 || (argc > 2 && !sdl && std::strcmp(argv[2], "null") != 0)) {
    std::fprintf(stderr, "usage: bench_session_memory [minutes] [null|sdl]\n");
    return 2;
  }
  std::unique_ptr<tl::engine::RenderBackend> renderer;
#ifdef TIDELARK_BENCH_SDL
  if (sdl) {
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    if (SDL_Init(0) != 0) return 1;
    auto offscreen = tl::engine::SdlRenderBackend::createOffscreen();
    if (offscreen->isReady()) renderer = std::move(offscreen);
  }
#endif
  if (sdl && !renderer) {
    std::fprintf(stderr, "no SDL renderer in this build\n");
    return 1;
  }
  long firstMinuteKb = 0, lastKb = 0;
  {
    tl::bench::Session session;
    auto* director = tl::engine::Director::getInstance();
    if (renderer) director->setRenderBackend(renderer.get());
    auto app = std::make_unique<tl::GameApp>();
    app->applicationDidFinishLaunching();
    tl::Autoplay autoplay;
    autoplay.setEnabled(true);
    std::printf("minute,rss_kb,heap_kb,stage,frames\n");
    for (int minute = 1; minute <= minutes; ++minute) {
      for (int f = 0; f < 3600; ++f) {
        autoplay.beforeTick();
        director->tick();
        director->render();
        tl::engine::advanceWallTime(1.0 / 60);
      }
      lastKb = statusKb("VmRSS");
      if (minute == 1) firstMinuteKb = lastKb;
      std::printf("%d,%ld,%ld,%d,%llu\n", minute, lastKb, heapKb(), tl::g_iStageNumber,
                  static_cast<unsigned long long>(director->getTotalFrames()));
      std::fflush(stdout);
    }
    std::printf("peak_rss_kb,%ld\n", statusKb("VmHWM"));
    std::printf("growth_after_minute_1_kb,%ld\n", lastKb - firstMinuteKb);
    app.reset();
    director->reset();
  }
  renderer.reset();
  return 0;
}
