// Null backend: records instead of drawing or playing.
#include "engine/backends/null/null_backend.h"

#include <algorithm>

namespace tl::engine {

void NullRenderBackend::render(const DrawList& list) {
  ++frames_;
  last_ = list;
}

Size NullRenderBackend::measureText(const std::string& text, const std::string& font, float size) {
  (void)font;
  size_t widest = 0, current = 0, lines = 1;
  for (unsigned char c : text) {
    if (c == '\n') {
      widest = std::max(widest, current);
      current = 0;
      ++lines;
    } else if ((c & 0xC0) != 0x80) {
      ++current;
    }
  }
  widest = std::max(widest, current);
  return {0.6f * size * float(widest), 1.2f * size * float(lines)};
}

void NullAudioBackend::preloadMusic(const std::string& path) {
  calls_.push_back({"preloadMusic", path});
}
void NullAudioBackend::playMusic(const std::string& path, bool loop) {
  calls_.push_back({"playMusic", path, loop});
}
void NullAudioBackend::pauseMusic() {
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
  return nextId_++;
}
void NullAudioBackend::pauseAll() {
  calls_.push_back({"pauseAll", ""});
}
void NullAudioBackend::resumeAll() {
  calls_.push_back({"resumeAll", ""});
}

}  // namespace tl::engine
