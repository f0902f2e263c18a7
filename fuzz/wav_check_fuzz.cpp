// Feeds arbitrary bytes to the sound file check, then hands whatever it passes to the audio
// library, as a sound effect and as music, in this process: a file the check lets through
// must never crash the library.
#include <SDL.h>
#include <SDL_mixer.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/backends/sdl2/wav_check.h"

namespace {

bool openAudio() {
  SDL_setenv("SDL_AUDIODRIVER", "dummy", 1);
  if (SDL_Init(SDL_INIT_AUDIO) != 0) return false;
  return Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) == 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool audio = openAudio();
  const std::vector<uint8_t> bytes(data, data + size);
  std::string why;
  if (!tl::engine::checkWavHeader(bytes, &why)) {
    if (why.empty()) std::abort();  // a refusal always says why
    return 0;
  }
  if (!audio) return 0;
  if (SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), int(bytes.size())))
    if (Mix_Chunk* chunk = Mix_LoadWAV_RW(rw, 1)) Mix_FreeChunk(chunk);
  if (SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), int(bytes.size()))) {
    if (Mix_Music* music = Mix_LoadMUS_RW(rw, 1)) {
      Mix_MusicDuration(music);
      Mix_PlayMusic(music, 0);
      Mix_HaltMusic();
      Mix_FreeMusic(music);
    }
  }
  return 0;
}
