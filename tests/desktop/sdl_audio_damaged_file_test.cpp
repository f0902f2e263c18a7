// Damaged sound files must be refused before SDL_mixer sees them: one log line each, no sound,
// no crash (a 0-channel header divides by zero inside the library).
#include <SDL_mixer.h>
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "engine/backends/codec/vorbis_decoder.h"
#include "engine/backends/sdl2/sdl_audio_backend.h"
#include "engine/backends/sdl2/wav_check.h"
#include "engine/core/file_io.h"
#include "tests/desktop/sdl_audio_fixture.h"

namespace tl::engine {
namespace {

// The fields of a 16-bit PCM header that a damaged file gets wrong.
struct WavFields {
  // The defaults make a playable file: 22050 Hz mono at 16 bits gives a block align of 2 and a
  // byte rate of 44100. An edit then changes one field, so a refusal points at that field.
  uint16_t format = 1, channels = 1;
  uint32_t rate = 22050;
  uint16_t bits = 16;
  // Zero is a real override and not a request for the derived value, which lets a case write a
  // block align of 0.
  int blockAlign = -1;        // -1: channels * bits / 8
  // Only the data chunk's size field moves: 100000 makes it claim 108820 bytes where 8820 follow.
  int64_t dataSizeDelta = 0;  // added to the true data size in the header
  size_t fmtSize = 16;        // bytes of the fmt chunk actually present
  size_t cutAt = 0;           // nonzero: the file ends after this many bytes
  const char* riff = "RIFF";
  const char* wave = "WAVE";
};

// Builds the file from the inside out, so that each size can be taken from bytes already
// assembled. With the defaults the data is 8820 bytes, the body 8856 and the file 8864. The number
// lambdas copy the integer's memory, which gives WAV's little-endian order only on a little-endian
// host.
std::string wavBytes(const WavFields& f) {
  auto u32 = [](uint32_t v) { return std::string(reinterpret_cast<const char*>(&v), 4); };
  auto u16 = [](uint16_t v) { return std::string(reinterpret_cast<const char*>(&v), 2); };
  std::string data(4410 * 2, '\0');
  // Only the high byte of each sample is set, which gives a square wave between -2048 and 2048
  // that flips every 50 samples, about 220 Hz at the default rate.
  for (size_t i = 0; i < data.size(); i += 2) data[i + 1] = (i / 100) % 2 ? 8 : -8;
  // The derived value follows a damaged field: 0 channels give 0, 9 channels give 18, and 12 bits
  // give 1 by integer division. The byte rate is computed from the same value, so the two still
  // agree in those headers.
  uint16_t align = f.blockAlign >= 0 ? uint16_t(f.blockAlign) : uint16_t(f.channels * f.bits / 8);
  std::string fmt = u16(f.format) + u16(f.channels) + u32(f.rate) + u32(f.rate * align) +
                    u16(align) + u16(f.bits);
  // A length of 10 cuts the chunk inside its byte rate, and the size field written for it says 10
  // too. The next chunk is therefore still found where expected, and only the missing fields are
  // wrong.
  fmt.resize(f.fmtSize, '\0');
  std::string body = std::string(f.wave) + "fmt " + u32(uint32_t(f.fmtSize)) + fmt + "data" +
                     u32(uint32_t(int64_t(data.size()) + f.dataSizeDelta)) + data;
  std::string wav = std::string(f.riff) + u32(uint32_t(body.size())) + body;
  // The cut comes last, so the RIFF size still states the full length. Cutting at 30 leaves the
  // 12-byte file header, the 8-byte chunk header and 10 of the 16 fmt bytes.
  if (f.cutAt) wav.resize(f.cutAt);
  return wav;
}

// A RIFF/WAVE file of the given chunks (tag and body), each padded to an even size.
std::string riffOf(const std::vector<std::pair<std::string, std::string>>& chunks) {
  auto u32 = [](uint32_t v) { return std::string(reinterpret_cast<const char*>(&v), 4); };
  std::string body = "WAVE";
  for (const auto& [tag, bytes] : chunks) {
    body += tag + u32(uint32_t(bytes.size())) + bytes;
    // The pad byte counts in the RIFF size but not in the chunk's own: 1601 data bytes keep the
    // size 1601 and add 1610 to the body, header and padding included.
    if (bytes.size() % 2) body += '\0';
  }
  return "RIFF" + u32(uint32_t(body.size())) + body;
}

// A fmt chunk's body: classic 16 bytes, or the extensible 40 naming subFormat.
std::string fmtBody(uint16_t channels, uint16_t bits, uint16_t format = 1, int subFormat = -1) {
  auto u32 = [](uint32_t v) { return std::string(reinterpret_cast<const char*>(&v), 4); };
  auto u16 = [](uint16_t v) { return std::string(reinterpret_cast<const char*>(&v), 2); };
  const uint32_t rate = 22050;
  const uint16_t align = uint16_t(channels * bits / 8);
  std::string fmt =
      u16(format) + u16(channels) + u32(rate) + u32(rate * align) + u16(align) + u16(bits);
  if (subFormat >= 0) {
    // The 22 is the number of extension bytes after this field: 2 of valid bits, 4 of channel mask
    // and 16 that begin with subFormat. With the classic 16 bytes and the field itself that makes
    // 40.
    fmt += u16(22) + u16(bits) + u32(0) + u16(uint16_t(subFormat));
    // The explicit length keeps the zero bytes; a plain C string would end at the first one.
    fmt += std::string("\x00\x00\x00\x00\x10\x00\x80\x00\x00\xAA\x00\x38\x9B\x71", 14);
  }
  return fmt;
}

// Runs of 50 bytes alternate between -40 and 40 whatever the sample format, so the caller picks a
// length that fits its frames. 1600 bytes are 100 frames of 8-channel 16-bit sound, while 1601
// leave one byte over in 16-bit stereo.
std::string samples(size_t bytes) {
  std::string data(bytes, '\0');
  for (size_t i = 0; i < data.size(); ++i) data[i] = char((i / 50) % 2 ? 40 : -40);
  return data;
}

// The name becomes the file name with .wav added. Both lists are written into one folder, so a
// name must be unique across them.
struct DamagedCase {
  const char* name;
  std::string bytes;
};

// The edit is a plain function pointer, so a lambda passed here must capture nothing.
std::string with(void (*edit)(WavFields&)) {
  WavFields f;
  edit(f);
  return wavBytes(f);
}

const std::vector<DamagedCase>& damagedCases() {
  static const std::vector<DamagedCase> cases = {
      {"zero_channels", with([](WavFields& f) { f.channels = 0; })},
      {"nine_channels", with([](WavFields& f) { f.channels = 9; })},
      {"zero_rate", with([](WavFields& f) { f.rate = 0; })},
      {"rate_too_high", with([](WavFields& f) { f.rate = 400000; })},
      {"zero_bits", with([](WavFields& f) { f.bits = 0; })},
      {"odd_bits", with([](WavFields& f) { f.bits = 12; })},
      {"block_align_zero", with([](WavFields& f) { f.blockAlign = 0; })},
      {"block_align_wrong", with([](WavFields& f) { f.blockAlign = 3; })},
      {"data_past_the_end", with([](WavFields& f) { f.dataSizeDelta = 100000; })},
      {"truncated_fmt", with([](WavFields& f) { f.cutAt = 30; })},
      {"short_fmt_chunk", with([](WavFields& f) { f.fmtSize = 10; })},
      {"not_riff", with([](WavFields& f) { f.riff = "RIFX"; })},
      {"not_wave", with([](WavFields& f) { f.wave = "AVI "; })},
      {"unknown_format", with([](WavFields& f) { f.format = 0x55; })},
      {"header_only", with([](WavFields& f) { f.cutAt = 12; })},
      // Layouts the library's readers would each read their own way.
      {"second_fmt_after_data",
       riffOf({{"fmt ", fmtBody(8, 16)}, {"data", samples(1600)}, {"fmt ", fmtBody(0, 16)}})},
      {"second_fmt_before_data",
       riffOf({{"fmt ", fmtBody(2, 16)}, {"fmt ", fmtBody(0, 16)}, {"data", samples(1600)}})},
      {"data_before_fmt", riffOf({{"data", samples(1600)}, {"fmt ", fmtBody(1, 16)}})},
      {"two_data_chunks",
       riffOf({{"fmt ", fmtBody(1, 16)}, {"data", samples(1600)}, {"data", samples(1600)}})},
      {"list_after_data",
       riffOf({{"fmt ", fmtBody(1, 16)}, {"data", samples(1600)}, {"LIST", "INFOINAM\xff"}})},
      {"loop_points", riffOf({{"fmt ", fmtBody(1, 16)}, {"smpl", std::string(60, '\x7f')},
                              {"data", samples(1600)}})},
      {"empty_padding",
       riffOf({{"fmt ", fmtBody(1, 16)}, {"JUNK", ""}, {"data", samples(1600)}})},
      {"empty_data", riffOf({{"fmt ", fmtBody(1, 16)}, {"data", ""}})},
      {"partial_frame", riffOf({{"fmt ", fmtBody(2, 16)}, {"data", samples(1601)}})},
      {"riff_size_short", riffOf({{"fmt ", fmtBody(1, 16)}, {"data", samples(1600)}}) + "tail"},
      {"extensible_adpcm", riffOf({{"fmt ", fmtBody(1, 16, 0xFFFE, 2)}, {"data", samples(1600)}})},
      {"fmt_with_extra_bytes", riffOf({{"fmt ", fmtBody(1, 16) + std::string("\x04\x00" "abcd", 6)},
                                       {"data", samples(1600)}})},
      {"byte_rate_wrong", [] {
         std::string fmt = fmtBody(1, 16);
         // Offset 8 is the low byte of the byte rate, after format, channels and rate. The right
         // value 44100 is 0xAC44, and this turns it into 0xAC01, or 44033, with all other fields
         // intact.
         fmt[8] = 1;
         return riffOf({{"fmt ", fmt}, {"data", samples(1600)}});
       }()},
  };
  return cases;
}

// Layouts every reader of the library reads alike: they load and play.
const std::vector<DamagedCase>& soundCases() {
  static const std::vector<DamagedCase> cases = {
      {"good", wavBytes(WavFields{})},
      {"empty_extension",
       riffOf({{"fmt ", fmtBody(1, 16) + std::string(2, '\0')}, {"data", samples(1600)}})},
      {"padding_first",
       riffOf(
           {{"JUNK", std::string(28, '\0')}, {"fmt ", fmtBody(1, 16)}, {"data", samples(1600)}})},
      {"odd_data_padded", riffOf({{"fmt ", fmtBody(1, 8)}, {"data", samples(1601)}})},
      {"extensible_pcm", riffOf({{"fmt ", fmtBody(2, 16, 0xFFFE, 1)}, {"data", samples(1600)}})},
      {"float", riffOf({{"fmt ", fmtBody(1, 32, 3)}, {"data", samples(1600)}})},
  };
  return cases;
}

class SdlAudioDamagedFileTest : public test::SdlAudioFixture {
 protected:
  // The base SetUp calls this before it starts the backend, once for each test, so both lists are
  // on disk whichever test runs.
  void writeFiles() override {
    for (const DamagedCase& c : damagedCases()) write(std::string(c.name) + ".wav", c.bytes);
    for (const DamagedCase& c : soundCases()) write(std::string(c.name) + ".wav", c.bytes);
  }
  // Lines that name the file.
  static size_t linesNaming(const std::vector<std::string>& lines, const std::string& file) {
    size_t n = 0;
    for (const std::string& line : lines) n += line.find(file) != std::string::npos;
    return n;
  }
};

TEST_F(SdlAudioDamagedFileTest, AGoodFilePlaysAsMusicAndAsAnEffect) {
  for (const DamagedCase& c : soundCases()) {
    const std::string file = std::string(c.name) + ".wav";
    audio_->playMusic(file, true);
    EXPECT_TRUE(Mix_PlayingMusic()) << file;
    // Without the stop, Mix_PlayingMusic could answer for this file when the next one is checked.
    audio_->stopMusic();
    EXPECT_NE(audio_->playEffect(file, false, 1, 0, 1), 0u) << file;
    // The whole log must be empty here, not just free of lines with this name, so a warning that
    // forgets to name the file fails too.
    EXPECT_EQ(log_->take(), std::vector<std::string>{}) << file;
  }
}

// Three calls on the same file must leave one line in total, so a refusal may not be reported
// again when a preload is followed by plays.
TEST_F(SdlAudioDamagedFileTest, DamagedMusicPlaysNothingAndIsLoggedOnce) {
  for (const DamagedCase& c : damagedCases()) {
    const std::string file = std::string(c.name) + ".wav";
    audio_->preloadMusic(file);
    audio_->playMusic(file, true);
    audio_->playMusic(file, false);
    EXPECT_FALSE(Mix_PlayingMusic()) << file;
    EXPECT_EQ(linesNaming(log_->take(), file), 1u) << file;
  }
}

TEST_F(SdlAudioDamagedFileTest, DamagedEffectsPlayNothingAndAreLoggedOnce) {
  for (const DamagedCase& c : damagedCases()) {
    const std::string file = std::string(c.name) + ".wav";
    audio_->preloadEffect(file);
    // A result of 0 means that nothing was played; the test of good files expects any other value.
    EXPECT_EQ(audio_->playEffect(file, false, 1, 0, 1), 0u) << file;
    EXPECT_EQ(audio_->playEffect(file, true, 1, 0, 1), 0u) << file;
    EXPECT_EQ(linesNaming(log_->take(), file), 1u) << file;
  }
}

// The sounds the asset pipeline lists as shipped; the folder may keep older builds' files.
TEST(WavHeaderCheck, PassesEverySoundTheGameShipsOnceDecoded) {
  const std::string dir = TIDELARK_ASSET_DIR;
  std::ifstream manifest(dir + "/manifest.txt");
  ASSERT_TRUE(manifest) << "no manifest.txt in " << dir;
  int checked = 0;
  for (std::string name; std::getline(manifest, name);) {
    // Searching backwards from position 0 can match only at the start of the line, so this is a
    // prefix test.
    if (name.rfind("sound/", 0) != 0) continue;
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(fileIO().readFile(dir + "/" + name, &bytes)) << name;
    DecodedSound sound;
    std::string why;
    ASSERT_TRUE(decodeVorbis(bytes.data(), bytes.size(), &sound, &why)) << name << ": " << why;
    // A failed check lets the loop go on to the next sound, while an unreadable or undecodable
    // file above ends the test.
    EXPECT_TRUE(checkWavHeader(wavFileOf(sound), &why)) << name << ": " << why;
    ++checked;
  }
  // With no matching line the loop would check nothing and the test would pass, so at least one
  // sound is required.
  EXPECT_GT(checked, 0) << "no sounds listed in " << dir << "/manifest.txt";
}

}  // namespace
}  // namespace tl::engine
