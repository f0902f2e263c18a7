// A session's sound calls, stamped with their frames, and a model of how the SDL backend mixes
// them: 44.1 kHz stereo 16-bit, the music first, then every channel in turn, each added with
// SDL's saturating volume-scaled sum, then the mix guard (when on).
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "engine/core/audio.h"

namespace tl::test {

struct StampedCall {
  long frame;
  engine::AudioCall call;
};

/// Autoplays the game from its title for this many frames and returns every sound call.
std::vector<StampedCall> autoplaySession(long frames, long seed);

/// The samples (first channel) and rate of a shipped Vorbis file, decoded as the backends decode
/// it, or of a 16-bit mono WAV; false when the file is neither.
struct Sound {
  int rate = 0;
  std::vector<int16_t> samples;
};
bool loadSound(const std::string& path, Sound* out);

struct MixFigures {
  long clippedSamples = 0;  ///< samples the sum saturated or that left at full scale
  long seconds = 0;
  int loudestSecondClips = 0;
  double peakDbfs = -120;  ///< of the output
  /// Over the 50 ms windows in which effects sound, how far their level stands above the
  /// music's (dB, the median window).
  double effectsOverMusicDb = 0;
  long effectWindows = 0;  ///< how many such windows
};

struct MixModel {
  float headroom = 1;  ///< channel and music volumes are scaled by this before the sum
  bool guard = false;  ///< the mix guard runs after the sum
};

/// Mixes the calls with the sounds (by asset path) the way the backend does.
MixFigures mixSession(const std::vector<StampedCall>& calls,
                      const std::map<std::string, Sound>& sounds, const MixModel& model);

}  // namespace tl::test
