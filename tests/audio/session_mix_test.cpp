// Five minutes of autoplay, from the title through run starts, deaths and stage clears, mixed
// the way the SDL backend mixes: no sample may clip, the effects stand 6 to 10 dB over the music
// where they sound, and the music keeps its loudness.
#include "session_mix.h"

#include <dirent.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <string>

#include "engine/backends/sdl2/mix_guard.h"

namespace tl::test {
namespace {

constexpr long kSessionFrames = 5 * 60 * 60;
constexpr long kSeed = 7;
// The music's RMS over its whole loop before the effects were remastered; it must stay within
// 3 dB of this.
constexpr double kMusicRmsDbfs = -20.0;

std::map<std::string, Sound> loadSounds() {
  std::map<std::string, Sound> sounds;
  const std::string dir = std::string(TIDELARK_ASSET_DIR) + "/sound";
  if (DIR* d = opendir(dir.c_str())) {
    while (dirent* e = readdir(d)) {
      const std::string name = e->d_name;
      Sound s;
      // Keyed by the name the game plays it under ("sound/x.wav" ships as "sound/x.ogg").
      const size_t dot = name.rfind(".ogg");
      if (dot == std::string::npos || dot + 4 != name.size()) continue;
      if (loadSound(dir + "/" + name, &s)) sounds["sound/" + name.substr(0, dot) + ".wav"] = s;
    }
    closedir(d);
  }
  return sounds;
}

double rmsDbfs(const Sound& s) {
  double sum = 0;
  for (int16_t v : s.samples) sum += double(v) * v;
  return 10 * std::log10(sum / double(s.samples.size()) / (32768.0 * 32768.0));
}

TEST(SessionMix, FiveMinutesOfAutoplayNeverClip) {
  const std::map<std::string, Sound> sounds = loadSounds();
  ASSERT_TRUE(sounds.count("sound/bgm_bubble.wav")) << "sounds from " << TIDELARK_ASSET_DIR;
  const std::vector<StampedCall> calls = autoplaySession(kSessionFrames, kSeed);
  std::map<std::string, int> played;
  for (const StampedCall& c : calls) played[c.call.op + " " + c.call.path]++;
  // The loud moments must be in the session, or the figure proves nothing.
  ASSERT_GE(played["playEffect sound/start.wav"], 3);
  ASSERT_GE(played["playMusic sound/bgm_bubble.wav"], 1);

  const MixFigures unguarded = mixSession(calls, sounds, MixModel{1, false});
  const MixFigures guarded = mixSession(calls, sounds, MixModel{engine::kMixHeadroom, true});
  std::printf("session of %ld s: %zu sound calls\n", guarded.seconds, calls.size());
  std::printf(
      "full-gain mix: %ld clipped samples (%.0f a minute, up to %d in one second), "
      "peak %.2f dBFS\n",
      unguarded.clippedSamples, unguarded.clippedSamples * 60.0 / unguarded.seconds,
      unguarded.loudestSecondClips, unguarded.peakDbfs);
  std::printf("guarded mix: %ld clipped samples, peak %.2f dBFS\n", guarded.clippedSamples,
              guarded.peakDbfs);
  EXPECT_EQ(guarded.clippedSamples, 0);
  EXPECT_LT(guarded.peakDbfs, -0.5);
  // Feedback that stands out without drowning the tune.
  std::printf("effects over the music: %.1f dB (median of %ld windows)\n",
              guarded.effectsOverMusicDb, guarded.effectWindows);
  ASSERT_GT(guarded.effectWindows, 100);
  EXPECT_GE(guarded.effectsOverMusicDb, 6.0);
  EXPECT_LE(guarded.effectsOverMusicDb, 10.0);
}

TEST(SessionMix, TheMusicKeepsItsLoudness) {
  const std::map<std::string, Sound> sounds = loadSounds();
  auto music = sounds.find("sound/bgm_bubble.wav");
  ASSERT_NE(music, sounds.end());
  const double rms = rmsDbfs(music->second);
  std::printf("music RMS %.2f dBFS\n", rms);
  EXPECT_NEAR(rms, kMusicRmsDbfs, 3.0);
}

}  // namespace
}  // namespace tl::test
