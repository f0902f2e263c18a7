/*
 * Plays the game's music and effects through SDL_mixer, loading each sound on first use and
 * caching it by path. Sounds reach the mixer as WAV bytes in memory, decoded first when the file
 * is Ogg Vorbis. Two separate flags record whether the game paused the music or the hidden window
 * did, and the volume functions return 0 for whatever the window holds, so flags must be updated
 * before a volume is set. When the output is 16-bit, volumes are scaled down and a guard on the
 * audio thread restores the level of the finished mix.
 */
#include "engine/backends/sdl2/sdl_audio_backend.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>

#include "engine/backends/codec/vorbis_decoder.h"
#include "engine/backends/sdl2/alsa_quiet.h"
#include "engine/backends/sdl2/mix_guard.h"
#include "engine/backends/sdl2/wav_check.h"
#include "engine/core/asset_files.h"
#include "engine/core/file_io.h"
#include "engine/core/log.h"

namespace tl::engine {

SdlAudioBackend::SdlAudioBackend() {
  // Must come before the audio subsystem starts, since the device probe is what makes ALSA print.
  quietAlsaErrors();
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    logAt(LogLevel::Info, "audio: no sound device (%s); the game runs silent", SDL_GetError());
    return;
  }
  if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
    logAt(LogLevel::Info, "audio: no sound device (%s); the game runs silent", Mix_GetError());
    // Undone here because the destructor returns early when no device was opened.
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return;
  }
  Mix_AllocateChannels(kChannels);
  open_ = true;
  startGuard();
  logAt(LogLevel::Info, "audio: playing through the \"%s\" driver",
        SDL_GetCurrentAudioDriver() ? SDL_GetCurrentAudioDriver() : "?");
}

SdlAudioBackend::~SdlAudioBackend() {
  if (!open_) return;
  // The callback is removed first so the audio thread no longer reaches the guard, which is
  // destroyed after this body. The music is freed here too, while the bytes it streams from still
  // exist in the map.
  Mix_SetPostMix(nullptr, nullptr);
  Mix_HaltChannel(-1);
  Mix_HaltMusic();
  for (auto& entry : music_)
    if (entry.second.music) Mix_FreeMusic(entry.second.music);
  for (auto& entry : chunks_)
    if (entry.second) Mix_FreeChunk(entry.second);
  Mix_CloseAudio();
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

namespace {

// Larger than any sound the game ships; a bigger file is refused unread.
constexpr size_t kMaxSoundBytes = size_t(64) << 20;

// The sound as a WAV file the mixer can take: the shipped Vorbis file, decoded by our own decoder
// (the page plays the same samples), or a WAV under the name the game gives; otherwise false,
// logged.
bool readSound(const std::string& path, const char* kind, std::vector<uint8_t>* bytes) {
  const std::string shipped = shippedSoundPath(path);
  // The shipped file is used only if its name differs from the requested one and it exists;
  // otherwise the path is read as given.
  const bool vorbis = shipped != path && fileIO().exists(assetPath(shipped));
  if (!fileIO().readFileUpTo(assetPath(vorbis ? shipped : path), bytes, kMaxSoundBytes)) {
    logAt(LogLevel::Warn, "audio: cannot load %s %s: cannot read the file", kind, path.c_str());
    return false;
  }
  std::string why;
  // Content counts as well as name: a file under the game's own name that starts like an Ogg
  // stream is decoded too.
  if (vorbis || looksLikeOgg(bytes->data(), bytes->size())) {
    DecodedSound sound;
    if (!decodeVorbis(bytes->data(), bytes->size(), &sound, &why)) {
      logAt(LogLevel::Warn, "audio: cannot load %s %s: %s; it stays silent", kind, path.c_str(),
            why.c_str());
      bytes->clear();
      return false;
    }
    *bytes = wavFileOf(sound);
  }
  if (!checkWavHeader(*bytes, &why)) {
    logAt(LogLevel::Warn, "audio: cannot load %s %s: %s; it stays silent", kind, path.c_str(),
          why.c_str());
    return false;
  }
  return true;
}

}  // namespace

Mix_Music* SdlAudioBackend::music(const std::string& path) {
  auto it = music_.find(path);
  if (it != music_.end()) return it->second.music;
  // The entry is made before loading, so a failure stays in the map as nullptr and later calls
  // neither read the file nor log again. Map entries do not move, which keeps the bytes in place
  // while the mixer streams from them.
  LoadedMusic& loaded = music_[path];
  if (!readSound(path, "music", &loaded.bytes)) return nullptr;
  SDL_RWops* rw = SDL_RWFromConstMem(loaded.bytes.data(), int(loaded.bytes.size()));
  loaded.music = rw ? Mix_LoadMUS_RW(rw, 1) : nullptr;
  if (!loaded.music) {
    logAt(LogLevel::Warn, "audio: cannot load music %s: %s", path.c_str(), Mix_GetError());
    loaded.bytes.clear();
  }
  return loaded.music;
}

Mix_Chunk* SdlAudioBackend::chunk(const std::string& path) {
  auto it = chunks_.find(path);
  if (it != chunks_.end()) return it->second;
  // As with music, the new entry starts as nullptr and stays so on failure, so a bad file is tried
  // once.
  Mix_Chunk*& c = chunks_[path];
  std::vector<uint8_t> bytes;
  if (!readSound(path, "effect", &bytes)) return nullptr;
  SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), int(bytes.size()));
  c = rw ? Mix_LoadWAV_RW(rw, 1) : nullptr;  // the chunk keeps its own converted copy
  if (!c) logAt(LogLevel::Warn, "audio: cannot load effect %s: %s", path.c_str(), Mix_GetError());
  return c;
}

void SdlAudioBackend::preloadMusic(const std::string& path) {
  if (open_) music(path);
}

void SdlAudioBackend::playMusic(const std::string& path, bool loop) {
  if (!open_) return;
  Mix_Music* m = music(path);
  if (!m) return;
  // For music the count is the number of plays, so 1 plays it once and -1 loops without end.
  Mix_PlayMusic(m, loop ? -1 : 1);
  // A new track starts with no pause left over from the old one; if the window is hidden it is
  // held straight away and starts on resumeAll.
  musicPausedByGame_ = false;
  musicHeldByUs_ = false;
  if (hidden_)
    holdMusic();
  else
    Mix_VolumeMusic(musicVolume());
}

// Pauses the music for the hidden window and keeps it silent even if the library dropped the pause.
void SdlAudioBackend::holdMusic() {
  Mix_PauseMusic();
  // Set before the volume is computed, because musicVolume returns 0 only once this flag is up.
  musicHeldByUs_ = true;
  Mix_VolumeMusic(musicVolume());
}

int SdlAudioBackend::musicVolume() const {
  if (musicHeldByUs_) return 0;
  // With the guard on, music at 50 percent plays at 128 * 0.25 * 0.5 = 16.
  return int(float(MIX_MAX_VOLUME) * headroom_ * float(musicPercent_) / 100);
}

int SdlAudioBackend::channelVolume(int channel) const {
  if (channelHeld_[size_t(channel)]) return 0;
  // With the guard on, a gain of 0.5 and effects at 80 percent give 128 * 0.25 * 0.5 * 0.8 = 12.8,
  // cut to 12.
  return int(float(MIX_MAX_VOLUME) * headroom_ * channelGain_[size_t(channel)] *
             float(effectsPercent_) / 100);
}

// The guard needs 16-bit samples; with any other output the mix goes unguarded at full level.
void SdlAudioBackend::startGuard() {
  int rate = 0, channels = 0;
  Uint16 format = 0;
  if (!Mix_QuerySpec(&rate, &format, &channels) || format != AUDIO_S16SYS) {
    logAt(LogLevel::Info, "audio: output format %#x has no mix guard", unsigned(format));
    return;
  }
  // The guard and its channel count must be in place before the callback is registered, as the
  // audio thread may call it immediately. The headroom drops from 1 only on this path, since
  // without the guard nothing would bring the level back up.
  guard_ = std::make_unique<MixGuard>(rate);
  guardChannels_ = channels;
  headroom_ = kMixHeadroom;
  Mix_SetPostMix(&SdlAudioBackend::guardMix, this);
  Mix_VolumeMusic(musicVolume());
}

void SdlAudioBackend::guardMix(void* self, Uint8* stream, int bytes) {
  auto* backend = static_cast<SdlAudioBackend*>(self);
  // A 16-bit stereo frame is 4 bytes, so a 4096-byte buffer holds 1024 frames.
  const int frameBytes = int(sizeof(int16_t)) * backend->guardChannels_;
  if (bytes <= 0 || frameBytes <= 0) return;
  backend->guard_->process(reinterpret_cast<int16_t*>(stream), size_t(bytes / frameBytes),
                           backend->guardChannels_);
}

void SdlAudioBackend::setVolumes(int musicPercent, int effectsPercent) {
  // The percentages are stored even without a device. Held music and channels stay at 0 here and
  // take up the new volume when they are resumed.
  musicPercent_ = std::clamp(musicPercent, 0, 100);
  effectsPercent_ = std::clamp(effectsPercent, 0, 100);
  if (!open_) return;
  Mix_VolumeMusic(musicVolume());
  for (int channel = 0; channel < kChannels; ++channel) Mix_Volume(channel, channelVolume(channel));
}

void SdlAudioBackend::pauseMusic() {
  if (!open_) return;
  Mix_PauseMusic();
  musicPausedByGame_ = true;
  if (musicHeldByUs_) {
    musicHeldByUs_ = false;  // the game wants it paused; resumeAll must not undo that
    Mix_VolumeMusic(musicVolume());
  }
}

void SdlAudioBackend::resumeMusic() {
  if (!open_) return;
  musicPausedByGame_ = false;
  if (hidden_) {
    // While hidden, the game's wish to resume becomes a hold, so the music stays silent now and
    // resumeAll starts it.
    if (Mix_PlayingMusic()) holdMusic();
    return;
  }
  Mix_ResumeMusic();
}

void SdlAudioBackend::stopMusic() {
  if (!open_) return;
  Mix_HaltMusic();
  musicPausedByGame_ = false;
  musicHeldByUs_ = false;
  Mix_VolumeMusic(musicVolume());
}

void SdlAudioBackend::preloadEffect(const std::string& path) {
  if (open_) chunk(path);
}

unsigned SdlAudioBackend::playEffect(const std::string& path, bool loop, float pitch, float pan,
                                     float gain) {
  (void)pitch;  // SDL_mixer plays at the file's own rate
  if (!open_) return 0;
  Mix_Chunk* c = chunk(path);
  if (!c) return 0;
  // Here the count is of extra repeats, so 0 plays once, unlike the music call. With -1 the mixer
  // picks a free channel and returns -1 if there is none, which the game sees as id 0.
  int channel = Mix_PlayChannel(-1, c, loop ? -1 : 0);
  if (channel < 0 || channel >= kChannels) return 0;
  pan = std::clamp(pan, -1.0f, 1.0f);
  // Panning only lowers the far side: a pan of 0.5 gives left 127 and right 255, and 0 leaves both
  // at 255.
  auto left = Uint8(255 * std::min(1.0f, 1.0f - pan));
  auto right = Uint8(255 * std::min(1.0f, 1.0f + pan));
  Mix_SetPanning(channel, left, right);
  // Gain and held flag are replaced before the volume is set, because channelVolume reads both and
  // the channel may carry values from its previous effect.
  channelGain_[size_t(channel)] = std::clamp(gain, 0.0f, 1.0f);
  channelHeld_[size_t(channel)] = hidden_;
  Mix_Volume(channel, channelVolume(channel));
  if (hidden_) Mix_Pause(channel);
  // Shifted by one so that 0 can mean nothing was played. The id names the channel, so a later
  // effect on the same channel gets the same id.
  return unsigned(channel) + 1;
}

bool SdlAudioBackend::effectPaused(unsigned effect) const {
  return effect >= 1 && effect <= unsigned(kChannels) && channelHeld_[effect - 1];
}

void SdlAudioBackend::pauseAll() {
  // A repeated call changes nothing; one resumeAll undoes any number of pauses.
  if (hidden_) return;
  hidden_ = true;
  if (!open_) return;
  for (int channel = 0; channel < kChannels; ++channel) {
    if (!Mix_Playing(channel)) continue;
    Mix_Pause(channel);
    channelHeld_[size_t(channel)] = true;
    Mix_Volume(channel, channelVolume(channel));
  }
  // Music the game had already paused is not held, so resumeAll leaves it paused.
  if (Mix_PlayingMusic() && !musicPausedByGame_) holdMusic();
}

void SdlAudioBackend::resumeAll() {
  if (!hidden_) return;
  hidden_ = false;
  if (!open_) return;
  for (int channel = 0; channel < kChannels; ++channel) {
    // Only channels marked as held are resumed. The flag is cleared first, or channelVolume would
    // still return 0, and the volume is back before the sound runs again.
    if (!channelHeld_[size_t(channel)]) continue;
    channelHeld_[size_t(channel)] = false;
    Mix_Volume(channel, channelVolume(channel));
    Mix_Resume(channel);
  }
  if (musicHeldByUs_) {
    musicHeldByUs_ = false;
    Mix_VolumeMusic(musicVolume());
    Mix_ResumeMusic();
  }
}

}  // namespace tl::engine
