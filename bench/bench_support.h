// Shared set-up of the benchmarks: a headless game on the null backend with real assets.
#pragma once

#include <memory>
#include <string>

#include "engine/backends/null/null_backend.h"

namespace tl {
class SceneGame;
}

namespace tl::bench {

/// Audio that goes nowhere and, unlike the null backend, keeps no log of the calls: a long
/// session would otherwise grow by that log, which the game itself never holds.
class SilentAudioBackend : public engine::AudioBackend {
 public:
  void preloadMusic(const std::string&) override {}
  void playMusic(const std::string&, bool) override {}
  void pauseMusic() override {}
  void resumeMusic() override {}
  void stopMusic() override {}
  void preloadEffect(const std::string&) override {}
  unsigned playEffect(const std::string&, bool, float, float, float) override { return ++last_; }

 private:
  unsigned last_ = 0;
};

class Session {
 public:
  /// The null renderer, silent audio, the generated assets, a fresh temporary save folder, a fixed
  /// clock.
  Session();
  ~Session();
  /// Runs a new run scene of the stage and returns its layer (the run not started yet).
  SceneGame* runScene(int stage);
  /// Starts the run and fills every slot: gun and magnet on, a shield that never ends (so
  /// contacts destroy units instead of ending the run), units of every kind on the course.
  void makeBusy(SceneGame& game);
  /// Adds `count` untagged sprites to the scene at the background's layer (z 0), drawn before
  /// everything the world looks up by tag: a crowd that tag lookups must not pay for.
  static void addCrowd(SceneGame& game, int count);
  /// One frame the way the platform runs it.
  void tick();
  /// Keeps the busy state for ever: inside the stage (short of the finish line) and with the
  /// shop keeper sent away before it opens the shop and stops the world. True when it changed
  /// anything.
  static bool keepBusy(SceneGame& game);
  /// True when the busy state would need keepBusy after this frame.
  static bool needsKeepBusy(const SceneGame& game);

 private:
  engine::NullRenderBackend renderer_;
  SilentAudioBackend audio_;
  std::string saveDir_;
};

/// Heap allocations made so far by this process (counted by the benchmark's operator new).
long allocationCount();

}  // namespace tl::bench
