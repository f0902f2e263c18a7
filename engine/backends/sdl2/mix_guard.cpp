#include "engine/backends/sdl2/mix_guard.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace tl::engine {

namespace {

constexpr float kMakeUp = 1.0f / kMixHeadroom;
constexpr float kFullScale = 32768.0f;
// The gain returns to unity over about this long once a loud moment has passed: slow enough
// not to pump on every wave, quick enough that the music is back before the next effect.
constexpr float kReleaseSeconds = 0.08f;

// The level a peak of `level` comes out at: unchanged up to the knee, then bent smoothly so
// that no level however high reaches the ceiling.
float shaped(float level) {
  if (level <= MixGuard::kKnee) return level;
  const float room = MixGuard::kCeiling - MixGuard::kKnee;
  return MixGuard::kKnee + room * std::tanh((level - MixGuard::kKnee) / room);
}

}  // namespace

MixGuard::MixGuard(int sampleRate)
    : release_(1.0f - std::exp(-1.0f / (kReleaseSeconds * float(std::max(sampleRate, 1))))) {}

void MixGuard::process(int16_t* samples, size_t frames, int channels) {
  if (samples == nullptr || channels <= 0) return;
  for (size_t f = 0; f < frames; ++f) {
    int16_t* frame = samples + f * size_t(channels);
    int peak = 0;
    for (int c = 0; c < channels; ++c) peak = std::max(peak, std::abs(int(frame[c])));
    const float level = float(peak) * kMakeUp / kFullScale;
    const float wanted = level > kKnee ? shaped(level) / level : 1.0f;
    // Down at once (no look-ahead, so never late), back up smoothly.
    gain_ = wanted < gain_ ? wanted : gain_ + (wanted - gain_) * release_;
    const float scale = kMakeUp * gain_;
    for (int c = 0; c < channels; ++c) {
      const float out =
          std::clamp(float(frame[c]) * scale, -kCeiling * kFullScale, kCeiling * kFullScale);
      frame[c] = int16_t(std::lround(out));
    }
  }
}

}  // namespace tl::engine
