// Peak memory of a long autoplay session on the null backend: prints the resident size every
// simulated minute, then the peak. Usage: bench_session_memory [minutes]
#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "app/autoplay.h"
#include "app/game_app.h"
#include "app/player_record.h"
#include "bench/bench_support.h"
#include "engine/core/engine.h"

namespace {

long residentKb() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmRSS:", 0) == 0) return std::atol(line.c_str() + 6);
  }
  return -1;
}

}  // namespace

int main(int argc, char** argv) {
  int minutes = argc > 1 ? std::atoi(argv[1]) : 10;
  tl::bench::Session session;
  auto* app = new tl::GameApp();
  app->applicationDidFinishLaunching();
  tl::Autoplay autoplay;
  autoplay.setEnabled(true);
  auto* director = tl::engine::Director::getInstance();
  std::printf("minute,rss_kb,stage,frames\n");
  for (int minute = 1; minute <= minutes; ++minute) {
    for (int f = 0; f < 3600; ++f) {
      autoplay.beforeTick();
      director->tick();
      director->render();
      tl::engine::advanceWallTime(1.0 / 60);
    }
    std::printf("%d,%ld,%d,%llu\n", minute, residentKb(), tl::g_iStageNumber,
                static_cast<unsigned long long>(director->getTotalFrames()));
    std::fflush(stdout);
  }
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  std::printf("peak_rss_kb,%ld\n", usage.ru_maxrss);
  delete app;
  return 0;
}
