// The replayer's platform: the game on the null backend, no window, no sound, no SDL.
//
// Implemented: ticks on the game's own clock (1/60 s each), background and foreground, autoplay,
// the store closed or open, a callback after every frame. Missing: pixels (screenshot fails).
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "autoplay/autoplay.h"
#include "engine/backends/null/null_backend.h"
#include "script/script_runner.h"
#include "script/state_dump.h"

namespace tl {
class DesktopHost;
}

namespace tl::replay {

class ReplayPlatform : public desktop::ScriptTarget {
 public:
  /// Nothing is owned; host may be null.
  ReplayPlatform(DesktopHost* host, desktop::EventLog* events) : host_(host), events_(events) {}
  ~ReplayPlatform() override;
  ReplayPlatform(const ReplayPlatform&) = delete;
  ReplayPlatform& operator=(const ReplayPlatform&) = delete;

  /// Hands the design-sized view and the null renderer to the engine.
  void open();
  /// Called after each frame with the number of frames run so far.
  void setAfterFrame(std::function<void(uint64_t)> afterFrame) {
    afterFrame_ = std::move(afterFrame);
  }

  bool step() override;
  bool screenshot(const std::string& path, std::string* why) override;
  void background() override;
  void foreground() override;
  void setAutoplay(bool on) override { autoplay_.setEnabled(on); }
  void setHostStore(bool open) override;

 private:
  DesktopHost* host_;
  desktop::EventLog* events_;
  engine::NullRenderBackend render_;
  Autoplay autoplay_;
  bool inBackground_ = false;
  uint64_t frames_ = 0;
  std::function<void(uint64_t)> afterFrame_;
};

}  // namespace tl::replay
