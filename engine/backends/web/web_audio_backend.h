// Browser audio backend: the engine's music and effects on Web Audio.
//
// Implemented: sounds decoded once by the page before the first tick; music with loop, pause at
// the position reached and resume from it, stop; effects with loop, pitch (playback rate), pan
// and gain; silence while the page is hidden. The browser lets sound start only after the
// player's first gesture: effects asked for before it are not played, and music asked for
// before it starts with that gesture. The page keeps a log of every sound it started.
// Missing: stopping a single effect (the engine never asks), streaming.
#pragma once

#include "engine/core/backend.h"

namespace tl::engine {

class WebAudioBackend : public AudioBackend {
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
};

}  // namespace tl::engine
