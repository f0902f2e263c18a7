// Audio facade used by the game. Every call is recorded (bounded) so tests and scripted runs can read them.
#pragma once

#include <set>
#include <string>
#include <vector>

namespace tl::engine {

class AudioBackend;

struct AudioCall {
  std::string op;    ///< "preloadMusic", "playMusic", "pauseMusic", "resumeMusic", "stopMusic", "preloadEffect", "playEffect"
  std::string path;  ///< empty for the music controls
  bool loop = false;
  float pitch = 1, pan = 0, gain = 1;
};

class AudioEngine {
 public:
  static AudioEngine& getInstance();
  void preloadBackgroundMusic(const std::string& path);
  void playBackgroundMusic(const std::string& path, bool loop);
  void pauseBackgroundMusic();
  void resumeBackgroundMusic();
  void stopBackgroundMusic();
  void preloadEffect(const std::string& path);
  unsigned playEffect(const std::string& path, bool loop = false, float pitch = 1.0f,
                      float pan = 0.0f, float gain = 1.0f);

  bool isEffectPreloaded(const std::string& path) const { return preloadedEffects_.count(path) > 0; }
  bool isMusicPreloaded(const std::string& path) const { return preloadedMusic_.count(path) > 0; }
  /// Calls since the last take (at most 4096 kept; the oldest are dropped).
  std::vector<AudioCall> takeCalls();
  /// The same calls, oldest first, without taking them.
  std::vector<AudioCall> calls() const;
  /// Backend that plays the sound (nullptr: record only). Not owned.
  void setBackend(AudioBackend* backend) { backend_ = backend; }
  AudioBackend* backend() const { return backend_; }
  /// Forgets preloads and recorded calls (test isolation).
  void reset();

 private:
  void record(AudioCall call);
  AudioBackend* backend_ = nullptr;
  std::set<std::string> preloadedEffects_;
  std::set<std::string> preloadedMusic_;
  // A ring once full: a sound played in a long session overwrites the oldest call instead of
  // shifting thousands of them.
  std::vector<AudioCall> calls_;
  size_t oldest_ = 0;
};

}  // namespace tl::engine
