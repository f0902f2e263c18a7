// What a platform backend provides to the engine core. Kept small so a browser backend fits too.
#pragma once

#include <string>

#include "engine/core/draw_list.h"
#include "engine/core/geometry.h"

namespace tl::engine {

class RenderBackend {
 public:
  virtual ~RenderBackend() = default;
  /// Draws one frame of the design screen.
  virtual void render(const DrawList& list) = 0;
  /// Writes the last rendered frame as a PNG of the design size; false where unsupported.
  virtual bool saveScreenshot(const std::string& path) {
    (void)path;
    return false;
  }
};

class AudioBackend {
 public:
  virtual ~AudioBackend() = default;
  virtual void preloadMusic(const std::string& path) = 0;
  virtual void playMusic(const std::string& path, bool loop) = 0;
  virtual void pauseMusic() = 0;
  virtual void resumeMusic() = 0;
  virtual void stopMusic() = 0;
  virtual void preloadEffect(const std::string& path) = 0;
  /// Returns an id for the playing effect (0 when nothing plays).
  virtual unsigned playEffect(const std::string& path, bool loop, float pitch, float pan,
                              float gain) = 0;
  /// Platform-level silence while the window is hidden (not a game call).
  virtual void pauseAll() {}
  virtual void resumeAll() {}
  /// The player's music and effects volumes, 0..100, over the game's own gain (not a game call).
  virtual void setVolumes(int musicPercent, int effectsPercent) {
    (void)musicPercent;
    (void)effectsPercent;
  }
};

}  // namespace tl::engine
