// The guard on the mixed output: the backend mixes every channel and the music with headroom
// (kMixHeadroom), so their sum has room to spare, and the guard gives the level back with a soft
// limiter that never lets a sample reach full scale. No SDL here, so a test can run the same
// guard over a session's mix.
#pragma once

#include <cstddef>
#include <cstdint>

namespace tl::engine {

/// What every channel's and the music's volume is scaled by before they are summed.
constexpr float kMixHeadroom = 0.25f;

class MixGuard {
 public:
  /// Peaks the guard starts to bend, and the level no sample ever reaches (fractions of full
  /// scale).
  static constexpr float kKnee = 0.6f;
  static constexpr float kCeiling = 0.9f;

  explicit MixGuard(int sampleRate);
  /// Restores the level of interleaved 16-bit frames mixed with kMixHeadroom, in place.
  void process(int16_t* samples, size_t frames, int channels);
  /// The gain now applied over the make-up (1 when the guard is not bending).
  float gain() const { return gain_; }

 private:
  float release_;  // per-frame step back toward unity gain
  float gain_ = 1;
};

}  // namespace tl::engine
