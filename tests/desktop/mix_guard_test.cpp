/*
 * Feeds generated sine waves through a MixGuard and checks the level that comes out. The tests
 * fill an interleaved stereo buffer with sine(), let process() rewrite it in place, then look at
 * the samples or at gain(). A guard carries its gain from one call to the next, so a test that
 * needs a fresh start builds a new one.
 */
#include "engine/backends/sdl2/mix_guard.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace tl::engine {
namespace {

constexpr int kRate = 44100;
const int kCeilingSample = int(MixGuard::kCeiling * 32768);

// Stereo frames of a sine at the given amplitude (a fraction of full scale, before make-up).
std::vector<int16_t> sine(float amplitude, int frames, double hz = 440) {
  std::vector<int16_t> out;
  for (int i = 0; i < frames; ++i) {
    // Scaling by 32767 keeps amplitude 1.0 within int16_t.
    auto s = int16_t(std::lround(amplitude * 32767 * std::sin(6.283185307 * hz * i / kRate)));
    out.push_back(s);
    out.push_back(s);
  }
  return out;
}

int peakOf(const std::vector<int16_t>& v) {
  int p = 0;
  for (int16_t s : v) p = std::max(p, std::abs(int(s)));
  return p;
}

TEST(MixGuard, QuietMixesComeBackAtTheirOwnLevel) {
  MixGuard guard(kRate);
  std::vector<int16_t> mix = sine(0.1f, 4410);
  // process() overwrites the buffer, so the input is copied for the comparison.
  const std::vector<int16_t> in = mix;
  guard.process(mix.data(), mix.size() / 2, 2);
  for (size_t i = 0; i < mix.size(); ++i)
    ASSERT_EQ(mix[i], int(std::lround(in[i] / kMixHeadroom))) << "sample " << i;
}

TEST(MixGuard, NoSumHoweverLoudPassesTheCeiling) {
  // Mixed with headroom these are sums of 0.8 to 4 times full scale.
  for (float amplitude : {0.2f, 0.3f, 0.5f, 0.75f, 1.0f}) {
    MixGuard guard(kRate);
    std::vector<int16_t> mix = sine(amplitude, 8820, 97);
    guard.process(mix.data(), mix.size() / 2, 2);
    EXPECT_LE(peakOf(mix), kCeilingSample) << "amplitude " << amplitude;
    // The lower bound catches a guard that stays under the ceiling by simply muting the mix.
    EXPECT_GT(peakOf(mix), int(MixGuard::kKnee * 32768)) << "amplitude " << amplitude;
  }
}

TEST(MixGuard, TheLevelComesBackSmoothlyAfterALoudMoment) {
  MixGuard guard(kRate);
  // The same guard hears 50 ms of loud sound, 10 ms of quiet, then a full second of quiet.
  std::vector<int16_t> loud = sine(1.0f, 2205);
  guard.process(loud.data(), loud.size() / 2, 2);
  EXPECT_LT(guard.gain(), 0.5f);
  std::vector<int16_t> quiet = sine(0.05f, 441);
  guard.process(quiet.data(), quiet.size() / 2, 2);
  EXPECT_LT(guard.gain(), 1.0f) << "not back at once: no jump in level";
  std::vector<int16_t> later = sine(0.05f, kRate);
  guard.process(later.data(), later.size() / 2, 2);
  EXPECT_GT(guard.gain(), 0.99f) << "back within a second";
}

}  // namespace
}  // namespace tl::engine
