// SDL2 audio backend through SDL_mixer.
//
// Implemented: background music (loop, pause, resume, stop), effects with loop, pan
// (Mix_SetPanning) and gain (channel volume); the platform's pauseAll / resumeAll while the
// window is hidden and the player's music and effects volumes over the game's own. With no audio
// device every call is a no-op and that is logged once. The paused state is our own: SDL_mixer
// marks a paused channel with its millisecond tick, so a pause in the first millisecond reads as
// none; hidden audio is also held at volume 0. Missing: pitch (SDL_mixer cannot change it;
// ignored), effect ids beyond the channel number.
#pragma once

#include <array>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/backend.h"

typedef struct _Mix_Music Mix_Music;
struct Mix_Chunk;

namespace tl::engine {

class MixGuard;

class SdlAudioBackend : public AudioBackend {
 public:
  /// Opens the default audio device (SDL_AUDIODRIVER picks the driver).
  SdlAudioBackend();
  ~SdlAudioBackend() override;
  SdlAudioBackend(const SdlAudioBackend&) = delete;
  SdlAudioBackend& operator=(const SdlAudioBackend&) = delete;

  /// A device is open; false: the game runs silent.
  bool hasDevice() const { return open_; }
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
  void setVolumes(int musicPercent, int effectsPercent) override;

  /// Music is paused, by the game or because the window is hidden.
  bool musicPaused() const { return musicPausedByGame_ || musicHeldByUs_; }
  /// The effect with this id is held paused (and silent) while the window is hidden.
  bool effectPaused(unsigned effect) const;

  /// What every channel and the music are scaled by before the sum (1 without the guard).
  float mixHeadroom() const { return headroom_; }

  static constexpr int kChannels = 32;

 private:
  struct LoadedMusic {
    Mix_Music* music = nullptr;  // nullptr: failed to load (logged once)
    std::vector<uint8_t> bytes;  // the library streams the music from these
  };
  Mix_Music* music(const std::string& path);
  Mix_Chunk* chunk(const std::string& path);
  void holdMusic();
  void startGuard();
  static void guardMix(void* self, uint8_t* stream, int bytes);  // on the audio thread
  int musicVolume() const;               // what the music plays at now (0 while held)
  int channelVolume(int channel) const;  // what the channel plays at now (0 while held)

  bool open_ = false;
  bool hidden_ = false;                        // pauseAll is in force
  bool musicPausedByGame_ = false;             // pauseMusic; resumeAll must not undo it
  bool musicHeldByUs_ = false;                 // music that pauseAll paused, to resume on resumeAll
  std::array<bool, kChannels> channelHeld_{};  // channels that pauseAll paused
  std::array<float, kChannels> channelGain_{};     // the game's gain of each channel
  int musicPercent_ = 100, effectsPercent_ = 100;  // the player's volumes
  float headroom_ = 1;               // kMixHeadroom while the guard restores the level
  std::unique_ptr<MixGuard> guard_;  // touched only by the audio thread once started
  int guardChannels_ = 0;
  std::map<std::string, LoadedMusic> music_;
  std::map<std::string, Mix_Chunk*> chunks_;  // nullptr: failed to load (logged once)
};

}  // namespace tl::engine
