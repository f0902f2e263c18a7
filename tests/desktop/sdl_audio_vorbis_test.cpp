// The desktop plays the shipped Ogg Vorbis sounds under the names the game gives them, decoded
// by the same decoder as the page's; a damaged Vorbis file is refused with one log line, and no
// cut or flipped byte of a real one crashes the decoder.
#include <SDL_mixer.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/backends/codec/vorbis_decoder.h"
#include "engine/backends/sdl2/sdl_audio_backend.h"
#include "engine/core/file_io.h"
#include "tests/desktop/sdl_audio_fixture.h"

namespace tl::engine {
namespace {

std::vector<uint8_t> shipped(const std::string& name) {
  std::vector<uint8_t> bytes;
  EXPECT_TRUE(systemFileIO().readFile(std::string(TIDELARK_ASSET_DIR) + "/sound/" + name, &bytes))
      << name;
  return bytes;
}

class SdlAudioVorbisTest : public test::SdlAudioFixture {
 protected:
  void writeFiles() override {
    ASSERT_TRUE(systemFileIO().makeDirectories(dir_ + "/sound"));
    write("sound/start.ogg", shipped("start.ogg"));
    std::vector<uint8_t> damaged = shipped("start.ogg");
    for (size_t i = 28; i < 60 && i < damaged.size(); ++i) damaged[i] ^= 0x5A;  // the id header
    write("sound/damaged.ogg", damaged);
  }
};

TEST_F(SdlAudioVorbisTest, TheGamesWavNamePlaysTheShippedVorbisFile) {
  audio_->playMusic("sound/start.wav", true);
  EXPECT_TRUE(Mix_PlayingMusic());
  EXPECT_NE(audio_->playEffect("sound/start.wav", false, 1, 0, 1), 0u);
  EXPECT_EQ(log_->take().size(), 0u);
}

TEST_F(SdlAudioVorbisTest, ADamagedVorbisFileStaysSilentAndIsLoggedOnce) {
  audio_->playMusic("sound/damaged.wav", true);
  EXPECT_FALSE(Mix_PlayingMusic());
  EXPECT_EQ(audio_->playEffect("sound/damaged.wav", false, 1, 0, 1), 0u);
  EXPECT_EQ(audio_->playEffect("sound/damaged.wav", false, 1, 0, 1), 0u);
  const std::vector<std::string> lines = log_->take();
  ASSERT_EQ(lines.size(), 2u) << "one line for the music, one for the effect";
  EXPECT_NE(lines[0].find("sound/damaged.wav"), std::string::npos) << lines[0];
}

// Cut short anywhere, or with a byte flipped anywhere, the music either decodes (shorter or
// noisier) or is refused: never a crash, never more samples than it declares.
TEST(VorbisDecoder, CutOrFlippedFilesNeverCrashIt) {
  const std::vector<uint8_t> music = shipped("bgm_bubble.ogg");
  ASSERT_GT(music.size(), 4096u);
  DecodedSound whole;
  std::string why;
  ASSERT_TRUE(decodeVorbis(music.data(), music.size(), &whole, &why)) << why;
  for (size_t cut :
       {size_t(3), size_t(40), size_t(200), size_t(4000), music.size() / 2, music.size() - 1}) {
    DecodedSound sound;
    if (decodeVorbis(music.data(), cut, &sound, &why)) {
      EXPECT_LE(sound.frames(), whole.frames()) << "cut at " << cut;
    }
  }
  for (size_t at = 0; at < music.size(); at += music.size() / 97 + 1) {
    std::vector<uint8_t> flipped = music;
    flipped[at] ^= 0xFF;
    DecodedSound sound;
    if (decodeVorbis(flipped.data(), flipped.size(), &sound, &why)) {
      EXPECT_LE(sound.frames(), size_t(kMaxDecodedSeconds * sound.rate)) << "flipped at " << at;
    }
  }
}

// The page decodes a long sound a piece at a time between frames: whatever the piece size, the
// samples are the whole decode's, and a stream cut short gives what it holds.
TEST(VorbisStream, DecodedInPiecesGivesTheWholeDecodesSamples) {
  const std::vector<uint8_t> music = shipped("bgm_bubble.ogg");
  DecodedSound whole;
  std::string why;
  ASSERT_TRUE(decodeVorbis(music.data(), music.size(), &whole, &why)) << why;
  for (size_t piece : {size_t(1), size_t(1000), size_t(22050), size_t(700000)}) {
    VorbisStream stream;
    ASSERT_TRUE(stream.open(music.data(), music.size(), &why)) << why;
    int calls = 0;
    while (stream.decodeMore(piece)) ++calls;
    DecodedSound sound;
    ASSERT_TRUE(stream.take(&sound, &why)) << why;
    EXPECT_EQ(sound.rate, whole.rate);
    EXPECT_TRUE(sound.samples == whole.samples) << "pieces of " << piece;
    EXPECT_GE(size_t(calls) + 1, whole.frames() / piece) << "pieces of " << piece;
  }
  VorbisStream cut;
  ASSERT_TRUE(cut.open(music.data(), music.size() / 2, &why)) << why;
  while (cut.decodeMore(4096)) {
  }
  DecodedSound half;
  ASSERT_TRUE(cut.take(&half, &why)) << why;
  EXPECT_LT(half.frames(), whole.frames());
  EXPECT_TRUE(std::equal(half.samples.begin(), half.samples.begin() + 1000, whole.samples.begin()));
}

}  // namespace
}  // namespace tl::engine
