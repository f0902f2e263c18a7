// Null backend: no window and no sound, for tests and headless runs.
//
// Implemented: frame counting, the last draw list kept for inspection (texts come laid out by
// the core's font metrics, as on every backend), every audio call recorded.
// Missing: pixels (saveScreenshot returns false), sound output.
#pragma once

#include <string>
#include <vector>

#include "engine/core/audio.h"
#include "engine/core/backend.h"

namespace tl::engine {

class NullRenderBackend : public RenderBackend {
 public:
  void render(const DrawList& list) override;
  /// Frames rendered so far.
  int frames() const { return frames_; }
  const DrawList& lastList() const { return last_; }

 private:
  int frames_ = 0;
  DrawList last_;
};

class NullAudioBackend : public AudioBackend {
 public:
  void preloadMusic(const std::string& path) override;
  void playMusic(const std::string& path, bool loop) override;
  void pauseMusic() override;
  void resumeMusic() override;
  void stopMusic() override;
  void preloadEffect(const std::string& path) override;
  unsigned playEffect(const std::string& path, bool loop, float pitch, float pan,
                      float gain) override;
  void pauseAll() override;
  void resumeAll() override;
  /// Every call so far, in order (the same ops as AudioCall, plus "pauseAll" and "resumeAll").
  const std::vector<AudioCall>& calls() const { return calls_; }
  void clear() { calls_.clear(); }

 private:
  std::vector<AudioCall> calls_;
  unsigned nextId_ = 1;
};

}  // namespace tl::engine
