// Null backend: records instead of drawing or playing.
#include "engine/backends/null/null_backend.h"

namespace tl::engine {

void NullRenderBackend::render(const DrawList& list) {
  ++frames_;
  // Only the latest list is kept; each render overwrites the one before.
  last_ = list;
}

void NullAudioBackend::preloadMusic(const std::string& path) {
  calls_.push_back({"preloadMusic", path});
}
void NullAudioBackend::playMusic(const std::string& path, bool loop) {
  calls_.push_back({"playMusic", path, loop});
}
void NullAudioBackend::pauseMusic() {
  // Calls that name no file are recorded with an empty path, so each entry has the same shape.
  calls_.push_back({"pauseMusic", ""});
}
void NullAudioBackend::resumeMusic() {
  calls_.push_back({"resumeMusic", ""});
}
void NullAudioBackend::stopMusic() {
  calls_.push_back({"stopMusic", ""});
}
void NullAudioBackend::preloadEffect(const std::string& path) {
  calls_.push_back({"preloadEffect", path});
}
unsigned NullAudioBackend::playEffect(const std::string& path, bool loop, float pitch, float pan,
                                      float gain) {
  calls_.push_back({"playEffect", path, loop, pitch, pan, gain});
  // Ids count up from 1 and a repeated path gets a new one: the first two effects get 1 and 2.
  // Clearing the recorded calls does not restart the count.
  return nextId_++;
}
void NullAudioBackend::pauseAll() {
  calls_.push_back({"pauseAll", ""});
}
void NullAudioBackend::resumeAll() {
  calls_.push_back({"resumeAll", ""});
}

}  // namespace tl::engine
