/*
 * Passes the engine's audio requests straight to the page's tlweb_audio functions, keeping no
 * state on this side. Booleans cross the C interface as 0 or 1, and music and effects share one
 * preload call.
 */
#include "engine/backends/web/web_audio_backend.h"

#include "engine/backends/web/web_calls.h"

namespace tl::engine {

void WebAudioBackend::preloadMusic(const std::string& path) {
  tlweb_audio_preload(path.c_str());
}

void WebAudioBackend::playMusic(const std::string& path, bool loop) {
  tlweb_audio_music_play(path.c_str(), loop ? 1 : 0);
}

void WebAudioBackend::pauseMusic() {
  tlweb_audio_music_pause();
}

void WebAudioBackend::resumeMusic() {
  tlweb_audio_music_resume();
}

void WebAudioBackend::stopMusic() {
  tlweb_audio_music_stop();
}

void WebAudioBackend::preloadEffect(const std::string& path) {
  tlweb_audio_preload(path.c_str());
}

unsigned WebAudioBackend::playEffect(const std::string& path, bool loop, float pitch, float pan,
                                     float gain) {
  return tlweb_audio_effect_play(path.c_str(), loop ? 1 : 0, pitch, pan, gain);
}

void WebAudioBackend::pauseAll() {
  // The argument is the silence switch, so 1 mutes and 0 in resumeAll lifts it.
  tlweb_audio_silence(1);
}

void WebAudioBackend::resumeAll() {
  tlweb_audio_silence(0);
}

}  // namespace tl::engine
