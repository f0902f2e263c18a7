// The effects leave the music room and the harsh ones keep their high end down, and the music
// has life above 1 kHz without harshness: measured on the generated files the game ships.
#include <dirent.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "session_mix.h"

namespace tl::test {
namespace {

constexpr double kPi = 3.141592653589793;
const std::string kSoundDir = std::string(TIDELARK_ASSET_DIR) + "/sound/";

// Uses EXPECT because ASSERT can't return from a function with a result. A failed load is
// recorded, but the caller still runs with whatever the Sound holds, by default rate 0 and no
// samples.
Sound load(const std::string& name) {
  Sound s;
  EXPECT_TRUE(loadSound(kSoundDir + name + ".ogg", &s)) << name;
  return s;
}

// In-place radix-2 FFT; the size is a power of two.
void fft(std::vector<std::complex<double>>& a) {
  const size_t n = a.size();
  // Puts the input in bit-reversed order. j counts up with its carry running from the top bit
  // down: for n = 8, i = 1 gives j = 4 and i = 3 gives j = 6. Swapping only when i < j keeps a
  // pair from being swapped back.
  for (size_t i = 1, j = 0; i < n; ++i) {
    size_t bit = n >> 1;
    for (; j & bit; bit >>= 1) j ^= bit;
    j ^= bit;
    if (i < j) std::swap(a[i], a[j]);
  }
  // Joins neighbouring transforms of len / 2 into one of len, doubling until the whole array is
  // one spectrum. This relies on the bit-reversed order made above.
  for (size_t len = 2; len <= n; len <<= 1) {
    const std::complex<double> step = std::polar(1.0, -2 * kPi / double(len));
    for (size_t i = 0; i < n; i += len) {
      std::complex<double> w = 1;
      for (size_t k = 0; k < len / 2; ++k, w *= step) {
        const std::complex<double> u = a[i + k], v = a[i + k + len / 2] * w;
        a[i + k] = u + v;
        a[i + k + len / 2] = u - v;
      }
    }
  }
}

// Share of the sound's energy above `hz`, in dB, from Hann-windowed 1024-sample spectra.
double energyAboveDb(const Sound& s, double hz) {
  constexpr size_t kWindow = 1024;
  double high = 0, all = 0;
  // Rounded up so that no bin below hz counts as high: 1000 Hz at a rate of 44100 is bin 23.2, so
  // counting starts at 24.
  const size_t firstBin = size_t(std::ceil(hz * kWindow / s.rate));
  // Windows overlap by half, and a tail too short to fill one is left out. A sound under 1024
  // samples has no window at all and gets the -120 below.
  for (size_t start = 0; start + kWindow <= s.samples.size(); start += kWindow / 2) {
    std::vector<std::complex<double>> x(kWindow);
    for (size_t i = 0; i < kWindow; ++i)
      x[i] = s.samples[start + i] * (0.5 - 0.5 * std::cos(2 * kPi * double(i) / kWindow));
    fft(x);
    // Bin 0 is the constant offset, and the bins above the middle mirror the lower ones for real
    // input, so neither is counted.
    for (size_t k = 1; k < kWindow / 2; ++k) {
      const double power = std::norm(x[k]);
      all += power;
      if (k >= firstBin) high += power;
    }
  }
  // The floor under high keeps the logarithm finite when no bin reaches hz.
  return all > 0 ? 10 * std::log10(std::max(high, 1e-12) / all) : -120;
}

int peakOf(const Sound& s) {
  int p = 0;
  // Widened to int first, since the magnitude of -32768 doesn't fit in 16 bits.
  for (int16_t v : s.samples) p = std::max(p, std::abs(int(v)));
  return p;
}

TEST(SoundSoftness, EveryEffectPeaksWellBelowFullScale) {
  const std::string dir = kSoundDir;
  DIR* d = opendir(dir.c_str());
  ASSERT_NE(d, nullptr) << dir;
  while (dirent* e = readdir(d)) {
    std::string name = e->d_name;
    // The length test drops the "." and ".." entries. The music is left out because the limit
    // below is for effects.
    if (name.size() < 5 || name == "bgm_bubble.ogg") continue;
    Sound s;
    if (!loadSound(dir + name, &s)) continue;
    const double peakDb = 20 * std::log10(peakOf(s) / 32768.0);
    std::printf("%-22s peak %6.2f dBFS\n", name.c_str(), peakDb);
    EXPECT_LE(peakDb, -6.0) << name << ": effects leave room for the music and each other";
  }
  closedir(d);
}

TEST(SoundSoftness, TheHarshEffectsKeepTheirLengthWithLittleHighEnd) {
  struct Case {
    const char* name;
    double seconds;
  } cases[] = {{"shield_small", 0.34}, {"death", 1.2}, {"big_blowfish", 0.45}};
  for (const Case& c : cases) {
    const Sound s = load(c.name);
    EXPECT_EQ(s.samples.size(), size_t(c.seconds * s.rate)) << c.name;
    const double above8k = energyAboveDb(s, 8000);
    std::printf("%-14s energy above 8 kHz %6.1f dB\n", c.name, above8k);
    EXPECT_LT(above8k, -50.0) << c.name;
  }
}

TEST(SoundSoftness, TheMusicIsBrightWithoutHarshness) {
  const Sound s = load("bgm_bubble");
  // Stops here after a failed load, because energyAboveDb divides by the rate.
  ASSERT_GT(s.rate, 0);
  EXPECT_EQ(s.samples.size(), size_t(32 * s.rate)) << "the loop keeps its length";
  const double above1k = energyAboveDb(s, 1000), above8k = energyAboveDb(s, 8000);
  std::printf("music energy above 1 kHz %.1f dB (%.1f %%), above 8 kHz %.1f dB (%.2f %%)\n",
              above1k, 100 * std::pow(10, above1k / 10), above8k, 100 * std::pow(10, above8k / 10));
  // At least 7 % of the energy above 1 kHz, under 2 % above 8 kHz.
  EXPECT_GE(above1k, 10 * std::log10(0.07));
  // The limits are shares turned into decibels: 2 % is about -17.0 dB, and the 7 % above is about
  // -11.5 dB.
  EXPECT_LT(above8k, 10 * std::log10(0.02));
}

}  // namespace
}  // namespace tl::test
