// Audio facade: records every call and forwards it to the backend when there is one.
#include "engine/core/audio.h"

#include <algorithm>

#include "engine/core/backend.h"

namespace tl::engine {

namespace {
constexpr size_t kCallLimit = 4096;
}  // namespace

AudioEngine& AudioEngine::getInstance() {
  static AudioEngine* engine = new AudioEngine();
  return *engine;
}

// Appends until the limit, then overwrites in a circle. With 4096 calls stored and oldest_ at 0,
// the next one replaces slot 0 and oldest_ becomes 1; after slot 4095 it wraps to 0.
void AudioEngine::record(AudioCall call) {
  if (calls_.size() < kCallLimit) {
    calls_.push_back(std::move(call));
    return;
  }
  calls_[oldest_] = std::move(call);
  oldest_ = (oldest_ + 1) % calls_.size();
}

void AudioEngine::preloadBackgroundMusic(const std::string& path) {
  // Noted with or without a backend, and kept when takeCalls() empties the record.
  preloadedMusic_.insert(path);
  record({"preloadMusic", path});
  if (backend_) backend_->preloadMusic(path);
}

void AudioEngine::playBackgroundMusic(const std::string& path, bool loop) {
  record({"playMusic", path, loop});
  if (backend_) backend_->playMusic(path, loop);
}

void AudioEngine::pauseBackgroundMusic() {
  record({"pauseMusic", ""});
  if (backend_) backend_->pauseMusic();
}

void AudioEngine::resumeBackgroundMusic() {
  record({"resumeMusic", ""});
  if (backend_) backend_->resumeMusic();
}

void AudioEngine::stopBackgroundMusic() {
  record({"stopMusic", ""});
  if (backend_) backend_->stopMusic();
}

void AudioEngine::preloadEffect(const std::string& path) {
  preloadedEffects_.insert(path);
  record({"preloadEffect", path});
  if (backend_) backend_->preloadEffect(path);
}

unsigned AudioEngine::playEffect(const std::string& path, bool loop, float pitch, float pan,
                                 float gain) {
  record({"playEffect", path, loop, pitch, pan, gain});
  // The result is 0 when no backend is set.
  return backend_ ? backend_->playEffect(path, loop, pitch, pan, gain) : 0;
}

std::vector<AudioCall> AudioEngine::takeCalls() {
  // Puts the oldest call first; before the ring has wrapped, oldest_ is 0 and nothing moves.
  std::rotate(calls_.begin(), calls_.begin() + long(oldest_), calls_.end());
  // Must go back to 0 along with the emptied vector, or the next read would start past its end.
  oldest_ = 0;
  std::vector<AudioCall> out;
  out.swap(calls_);
  return out;
}

std::vector<AudioCall> AudioEngine::calls() const {
  // Joins the part from oldest_ to the end with the part before it: slots E, B, C, D with oldest_
  // 1 give B, C, D, E.
  std::vector<AudioCall> out(calls_.begin() + long(oldest_), calls_.end());
  out.insert(out.end(), calls_.begin(), calls_.begin() + long(oldest_));
  return out;
}

void AudioEngine::reset() {
  // The backend stays set.
  preloadedEffects_.clear();
  preloadedMusic_.clear();
  calls_.clear();
  oldest_ = 0;
}

}  // namespace tl::engine
