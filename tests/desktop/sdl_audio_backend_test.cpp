/*
 * Runs the audio backend on SDL's dummy driver, so no sound card is needed, and checks its state
 * against what SDL_mixer reports. The fixture writes a small WAV into a temporary asset folder,
 * and the tests play it both as music and as an effect. Most cases cross two kinds of pause, the
 * game's own and the one for a hidden window, with the volumes that must come back afterwards. The
 * last test stands outside the fixture because it needs a driver that cannot open.
 */
#include "engine/backends/sdl2/sdl_audio_backend.h"

#include <SDL.h>
#include <SDL_mixer.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/backends/sdl2/mix_guard.h"
#include "engine/core/file_io.h"
#include "tests/harness/log_capture.h"

namespace tl::engine {
namespace {

// One second of a quiet 16-bit mono square wave.
void writeWav(const std::string& path) {
  const uint32_t rate = 22050, samples = rate;
  std::vector<int16_t> pcm(samples);
  // The level flips every 50 samples, so one wave takes 100 samples, about 220 Hz at this rate.
  for (uint32_t i = 0; i < samples; ++i) pcm[i] = (i / 50) % 2 ? 2000 : -2000;
  // Both helpers copy the bytes in the machine's own order, which matches the WAV format on a
  // little-endian machine.
  auto u32 = [](uint32_t v) { return std::string(reinterpret_cast<const char*>(&v), 4); };
  auto u16 = [](uint16_t v) { return std::string(reinterpret_cast<const char*>(&v), 2); };
  std::string data(reinterpret_cast<const char*>(pcm.data()), pcm.size() * 2);
  // The RIFF size leaves out its own first 8 bytes: a 44-byte header less 8 is 36, plus 22050 * 2
  // = 44100 bytes of samples, gives 44136.
  std::string wav = "RIFF" + u32(uint32_t(36 + data.size())) + "WAVEfmt " + u32(16) + u16(1) +
                    u16(1) + u32(rate) + u32(rate * 2) + u16(2) + u16(16) + "data" +
                    u32(uint32_t(data.size())) + data;
  FILE* f = std::fopen(path.c_str(), "wb");
  ASSERT_NE(f, nullptr);
  std::fwrite(wav.data(), 1, wav.size(), f);
  std::fclose(f);
}

class SdlAudioBackendTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Must be set before the backend is built, since SDL picks its driver when audio is opened.
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    char pattern[] = "/tmp/tl_sdl_audio_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
    writeWav(dir_ + "/tone.wav");
    setAssetRoot(dir_);
    audio_ = std::make_unique<SdlAudioBackend>();
    // Skipping in SetUp leaves out the test body, but TearDown still runs and removes the folder.
    if (!audio_->hasDevice()) GTEST_SKIP() << "no dummy audio driver in this SDL build";
  }
  void TearDown() override {
    // The backend goes first, while the files it played still exist.
    audio_.reset();
    std::string cmd = "rm -rf '" + dir_ + "'";
    (void)std::system(cmd.c_str());
  }
  // The volume a sound at full gain is mixed at: with the guard's headroom.
  int full() const { return int(MIX_MAX_VOLUME * audio_->mixHeadroom()); }
  std::string dir_;
  std::unique_ptr<SdlAudioBackend> audio_;
};

TEST_F(SdlAudioBackendTest, MixesWithHeadroomForTheGuardOn16BitOutput) {
  EXPECT_FLOAT_EQ(audio_->mixHeadroom(), kMixHeadroom);
  audio_->playMusic("tone.wav", true);
  // Passing -1 asks for the volume without changing it.
  EXPECT_EQ(Mix_VolumeMusic(-1), int(MIX_MAX_VOLUME * kMixHeadroom));
}

// SDL_mixer's own paused flag for a channel is a tick count that reads 0 in the first
// millisecond, so the checks here are the backend's state and the volumes it holds.
TEST_F(SdlAudioBackendTest, HidingTheWindowSilencesEverythingAndShowingItResumes) {
  audio_->playMusic("tone.wav", true);
  unsigned effect = audio_->playEffect("tone.wav", true, 1.5f, -0.5f, 0.5f);
  ASSERT_NE(effect, 0u);
  // The handle is the mixer channel plus one, which leaves 0 free to mean that nothing was played.
  int channel = int(effect) - 1;
  EXPECT_EQ(Mix_Volume(channel, -1), full() / 2) << "gain sets the channel volume";

  audio_->pauseAll();
  EXPECT_TRUE(audio_->musicPaused());
  EXPECT_TRUE(Mix_PausedMusic());
  EXPECT_EQ(Mix_VolumeMusic(-1), 0) << "hidden music is silent";
  EXPECT_TRUE(audio_->effectPaused(effect));
  EXPECT_EQ(Mix_Volume(channel, -1), 0) << "a hidden effect is silent";
  unsigned whileHidden = audio_->playEffect("tone.wav", false, 1, 0, 1);
  ASSERT_NE(whileHidden, 0u);
  EXPECT_TRUE(audio_->effectPaused(whileHidden)) << "nothing starts sounding while hidden";
  EXPECT_EQ(Mix_Volume(int(whileHidden) - 1, -1), 0);

  audio_->resumeAll();
  EXPECT_FALSE(audio_->musicPaused());
  EXPECT_FALSE(Mix_PausedMusic());
  EXPECT_EQ(Mix_VolumeMusic(-1), full());
  EXPECT_FALSE(audio_->effectPaused(effect));
  EXPECT_EQ(Mix_Volume(channel, -1), full() / 2) << "the game's gain comes back";
  EXPECT_FALSE(audio_->effectPaused(whileHidden));
  EXPECT_EQ(Mix_Volume(int(whileHidden) - 1, -1), full());
}

TEST_F(SdlAudioBackendTest, MusicTheGameResumesWhileHiddenWaitsForTheWindow) {
  audio_->playMusic("tone.wav", true);
  audio_->pauseMusic();
  audio_->pauseAll();
  // This lifts the game's pause while the window's still holds. Music sounds once neither is in
  // force, so it starts at resumeAll.
  audio_->resumeMusic();
  EXPECT_TRUE(audio_->musicPaused());
  EXPECT_TRUE(Mix_PausedMusic());
  EXPECT_EQ(Mix_VolumeMusic(-1), 0);
  audio_->resumeAll();
  EXPECT_FALSE(audio_->musicPaused());
  EXPECT_FALSE(Mix_PausedMusic());
  EXPECT_EQ(Mix_VolumeMusic(-1), full());
}

TEST_F(SdlAudioBackendTest, MusicTheGamePausedStaysPausedAfterTheWindowReturns) {
  audio_->playMusic("tone.wav", true);
  audio_->pauseMusic();
  audio_->pauseAll();
  audio_->resumeAll();
  EXPECT_TRUE(audio_->musicPaused());
  EXPECT_TRUE(Mix_PausedMusic()) << "the platform must not undo the game's own pause";
  // The zero volume belongs to hiding, not to the game's pause, so it is undone although the music
  // stays paused.
  EXPECT_EQ(Mix_VolumeMusic(-1), full());
  audio_->resumeMusic();
  EXPECT_FALSE(audio_->musicPaused());
  EXPECT_FALSE(Mix_PausedMusic());
}

TEST_F(SdlAudioBackendTest, ThePlayersVolumesScaleTheGamesGainAndSurviveHiding) {
  audio_->playMusic("tone.wav", true);
  unsigned effect = audio_->playEffect("tone.wav", true, 1, 0, 0.5f);
  int channel = int(effect) - 1;
  // The values are percentages, music first and effects second. The playing effect has a gain of
  // 0.5, so 0.5 * 0.25 gives an eighth of full; the later one, at gain 1, gets a quarter.
  audio_->setVolumes(50, 25);
  EXPECT_EQ(Mix_VolumeMusic(-1), full() / 2);
  EXPECT_EQ(Mix_Volume(channel, -1), full() / 8) << "a playing effect follows at once";
  unsigned later = audio_->playEffect("tone.wav", false, 1, 0, 1);
  EXPECT_EQ(Mix_Volume(int(later) - 1, -1), full() / 4);

  audio_->pauseAll();
  // The new values are kept while hidden and take effect at resumeAll.
  audio_->setVolumes(100, 100);
  EXPECT_EQ(Mix_VolumeMusic(-1), 0) << "a volume change while hidden stays silent";
  EXPECT_EQ(Mix_Volume(channel, -1), 0);
  audio_->resumeAll();
  EXPECT_EQ(Mix_VolumeMusic(-1), full());
  EXPECT_EQ(Mix_Volume(channel, -1), full() / 2);

  audio_->setVolumes(0, 0);
  EXPECT_EQ(Mix_VolumeMusic(-1), 0);
  EXPECT_EQ(Mix_Volume(channel, -1), 0);
}

TEST_F(SdlAudioBackendTest, AMissingFileIsSkipped) {
  tl::test::LogCapture quiet;
  audio_->playMusic("no/such.wav", true);
  EXPECT_EQ(audio_->playEffect("no/such.wav", false, 1, 0, 1), 0u);
  // Asked a second time so that a repeated request for a missing file gives 0 as well.
  EXPECT_EQ(audio_->playEffect("no/such.wav", false, 1, 0, 1), 0u);
}

TEST(SdlAudioBackendWithoutDevice, RunsSilentAndSaysSoOnce) {
  setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
  tl::test::LogCapture log;
  {
    SdlAudioBackend audio;
    EXPECT_FALSE(audio.hasDevice());
    audio.playMusic("sound/bgm_bubble.wav", true);
    EXPECT_EQ(audio.playEffect("sound/start.wav", false, 1, 0, 1), 0u);
    audio.pauseAll();
    audio.resumeAll();
  }
  // Taken after the inner block has ended, so a line logged by the backend's destructor would
  // count too.
  std::vector<std::string> lines = log.take();
  // Put back before the ASSERT, which may leave the test early, so that later tests do not inherit
  // the bad driver.
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find("runs silent"), std::string::npos) << lines[0];
}

}  // namespace
}  // namespace tl::engine
