// The rendered assets match the game's inventory: every file exists, decodes, has the inventory's
// size, and the inventory, the size table and the game's own list of paths agree.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "engine/backends/codec/vorbis_decoder.h"
#include "engine/core/asset_files.h"
#include "game_asset_paths.h"
#include "shared/asset_inventory.h"

namespace {

// Returns the whole file as bytes, in binary mode so that no newline is translated. A file that
// cannot be opened gives an empty vector, so callers test empty() to catch missing and empty files
// alike.
std::vector<uint8_t> readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)),
                              std::istreambuf_iterator<char>());
}

std::string assetPath(const char* relative) {
  return std::string(TIDELARK_ASSET_DIR) + "/" + relative;
}

// Reads a big-endian number, the byte order of PNG: 00 00 00 C8 gives 200. The caller must ensure
// that at + 3 lies inside b.
uint32_t be32(const std::vector<uint8_t>& b, size_t at) {
  // Each byte is widened to unsigned before the shift, since a byte of 0x80 or more shifted by 24
  // would not fit a signed int.
  return (uint32_t{b[at]} << 24) | (uint32_t{b[at + 1]} << 16) | (uint32_t{b[at + 2]} << 8) |
         b[at + 3];
}

// The little-endian counterpart for RIFF files: 44 AC 00 00 gives 44100. The caller guarantees
// four bytes from at.
uint32_t le32(const std::vector<uint8_t>& b, size_t at) {
  return uint32_t{b[at]} | (uint32_t{b[at + 1]} << 8) | (uint32_t{b[at + 2]} << 16) |
         (uint32_t{b[at + 3]} << 24);
}

// Also used for samples, where the caller casts the result to signed: FE FF gives 0xFFFE, which
// becomes -2.
uint16_t le16(const std::vector<uint8_t>& b, size_t at) {
  return static_cast<uint16_t>(b[at] | (b[at + 1] << 8));
}

// ok becomes true only when the walk reaches IEND after an IDAT. Width and height are filled in as
// soon as IHDR is read, so they can be set even when ok is false.
struct PngInfo {
  bool ok = false;
  std::string error;
  uint32_t width = 0;
  uint32_t height = 0;
};

// Walks the chunk list: signature, IHDR first, at least one IDAT, IEND last.
PngInfo inspectPng(const std::vector<uint8_t>& b) {
  PngInfo info;
  static const uint8_t kSig[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  // The size is tested first, so the comparison never reads past a short file.
  if (b.size() < 8 || !std::equal(kSig, kSig + 8, b.begin())) {
    info.error = "no PNG signature";
    return info;
  }
  size_t at = 8;
  bool sawIdat = false;
  bool first = true;
  // A chunk takes 12 bytes besides its data: four of length, four of type and four of CRC, which
  // are stepped over. Fewer than 12 remaining bytes cannot hold a chunk and end the walk.
  while (at + 12 <= b.size()) {
    const uint32_t len = be32(b, at);
    const std::string type(b.begin() + static_cast<long>(at) + 4,
                           b.begin() + static_cast<long>(at) + 8);
    // Must come before any data is read; for IHDR it guarantees the bytes that hold width and
    // height.
    if (at + 12 + len > b.size()) {
      info.error = "chunk " + type + " runs past the end";
      return info;
    }
    // An IHDR always has 13 data bytes, starting 8 past the chunk start with width and then
    // height. As the first chunk starts at 8, they sit at offsets 16 and 20.
    if (first) {
      if (type != "IHDR" || len != 13) {
        info.error = "first chunk is " + type + ", not IHDR";
        return info;
      }
      info.width = be32(b, at + 8);
      info.height = be32(b, at + 12);
      first = false;
    }
    if (type == "IDAT") sawIdat = true;
    // IEND settles the result, and bytes after it are not looked at.
    if (type == "IEND") {
      info.ok = sawIdat;
      if (!sawIdat) info.error = "no IDAT chunk";
      return info;
    }
    // Moves to the next chunk: the 13-byte IHDR takes 25 bytes in all, so the second chunk starts
    // at 33.
    at += 12 + len;
  }
  info.error = "no IEND chunk";
  return info;
}

struct WavInfo {
  bool ok = false;
  std::string error;
  uint16_t format = 0;
  uint16_t channels = 0;
  uint32_t rate = 0;
  uint16_t bits = 0;
  std::vector<int16_t> samples;  // first channel
};

// Walks the RIFF chunks, remembers the format fields and returns at the first data chunk with the
// samples of the first channel. Chunks of other kinds are skipped, and each failure leaves ok
// false with a reason in error.
WavInfo inspectWav(const std::vector<uint8_t>& b) {
  WavInfo info;
  if (b.size() < 12 || std::string(b.begin(), b.begin() + 4) != "RIFF" ||
      std::string(b.begin() + 8, b.begin() + 12) != "WAVE") {
    info.error = "no RIFF/WAVE header";
    return info;
  }
  bool sawFmt = false;
  size_t at = 12;
  while (at + 8 <= b.size()) {
    const std::string id(b.begin() + static_cast<long>(at), b.begin() + static_cast<long>(at) + 4);
    const uint32_t len = le32(b, at + 4);
    if (at + 8 + len > b.size()) {
      info.error = "chunk " + id + " runs past the end";
      return info;
    }
    // Only the first 16 bytes of the format chunk are used, so longer variants are accepted too.
    // The byte rate and block size at offsets 16 to 21 are skipped, which is why bits is read at
    // 22.
    if (id == "fmt " && len >= 16) {
      info.format = le16(b, at + 8);
      info.channels = le16(b, at + 10);
      info.rate = le32(b, at + 12);
      info.bits = le16(b, at + 22);
      sawFmt = true;
    } else if (id == "data") {
      // The sample layout is known only after the format chunk, so the order matters. Zero
      // channels must be refused here, because the frame size would be 0 and the loop below would
      // never advance.
      if (!sawFmt || info.bits != 16 || info.channels == 0) {
        info.error = "data before a 16-bit fmt chunk";
        return info;
      }
      // One frame holds a 2-byte sample per channel, so stereo steps by 4 and reads the first two
      // bytes of each. An incomplete frame at the end is dropped.
      const size_t frame = 2u * info.channels;
      for (size_t i = 0; i + frame <= len; i += frame) {
        info.samples.push_back(static_cast<int16_t>(le16(b, at + 8 + i)));
      }
      info.ok = !info.samples.empty();
      if (!info.ok) info.error = "empty data chunk";
      return info;
    }
    // RIFF pads chunks to an even length without counting the pad byte: a chunk of length 5
    // advances by 14, not 13.
    at += 8 + len + (len & 1);
  }
  info.error = "no data chunk";
  return info;
}

// A shipped sound as every backend decodes it (the game names "sound/x.wav", "sound/x.ogg" ships).
struct ShippedSound {
  bool ok = false;
  std::string error;
  tl::engine::DecodedSound decoded;
  std::vector<int16_t> samples;  // first channel
};

// Turns the game's path into the shipped one, reads the file and decodes it. ok stays false when
// the file is missing or empty, when decoding fails, and when the result holds no samples, so
// callers assert ok before using the rest.
ShippedSound decodeShipped(const char* gamePath) {
  ShippedSound sound;
  const auto bytes = readFile(assetPath(tl::engine::shippedSoundPath(gamePath).c_str()));
  if (bytes.empty()) {
    sound.error = "missing or empty under " + std::string(TIDELARK_ASSET_DIR);
    return sound;
  }
  if (!tl::engine::decodeVorbis(bytes.data(), bytes.size(), &sound.decoded, &sound.error))
    return sound;
  // Decoded samples are interleaved, so multiplying the frame index by the channel count picks the
  // first channel: for stereo, indices 0, 2, 4 and so on.
  for (size_t i = 0; i < sound.decoded.frames(); ++i)
    sound.samples.push_back(sound.decoded.samples[i * size_t(sound.decoded.channels)]);
  sound.ok = !sound.samples.empty();
  return sound;
}

// The synthesizer's WAV the shipped file was encoded from.
WavInfo synthesized(const std::string& gamePath) {
  // The work folder keeps the game's own path, so no name mapping is needed. A missing file reads
  // as empty and comes back with the "no RIFF/WAVE header" error.
  return inspectWav(readFile(std::string(TIDELARK_ASSET_WORK_DIR) + "/" + gamePath));
}

// Compares the two sets in both directions, so an unlisted path and an unused one are each
// reported by name. Images and sounds share one set, so a path listed in both inventories counts
// as a duplicate.
TEST(AssetInventory, CoversExactlyThePathsTheGameNames) {
  std::set<std::string> game(std::begin(tl::test::kGameImagePaths),
                             std::end(tl::test::kGameImagePaths));
  game.insert(std::begin(tl::test::kGameSoundPaths), std::end(tl::test::kGameSoundPaths));
  std::set<std::string> inventory;
  for (const auto& a : tl::imageAssets())
    EXPECT_TRUE(inventory.insert(a.path).second) << "listed twice: " << a.path;
  for (const auto& a : tl::soundAssets())
    EXPECT_TRUE(inventory.insert(a.path).second) << "listed twice: " << a.path;
  for (const auto& p : game)
    EXPECT_TRUE(inventory.count(p)) << "the game names " << p << " but the inventory lacks it";
  for (const auto& p : inventory)
    EXPECT_TRUE(game.count(p)) << "the inventory lists " << p << " which the game never names";
}

// The image and sound lookups are separate: a path that exists in one list must still give null
// from the other.
TEST(AssetInventory, LookupFindsListedPathsOnly) {
  const tl::ImageAsset* fish = tl::findImageAsset("image/fish1.png");
  ASSERT_NE(fish, nullptr);
  EXPECT_EQ(fish->width, 200);
  EXPECT_EQ(fish->height, 140);
  EXPECT_NE(tl::findSoundAsset("sound/bgm_bubble.wav"), nullptr);
  EXPECT_EQ(tl::findImageAsset("image/nothing.png"), nullptr);
  EXPECT_EQ(tl::findImageAsset("sound/coin.wav"), nullptr);
  EXPECT_EQ(tl::findSoundAsset("image/fish1.png"), nullptr);
}

TEST(AssetInventory, MatchesTheSizeTable) {
  std::ifstream in(TIDELARK_SIZES_MD);
  ASSERT_TRUE(in) << "cannot read " << TIDELARK_SIZES_MD;
  // Matches rows such as "| image/fish1.png | 200 | 140 | word | text |", capturing path, width
  // and height. Headings and other lines match neither pattern and are passed over.
  const std::regex imageRow(R"(^\| (image/\S+) \| (\d+) \| (\d+) \| \w+ \| .* \|$)");
  const std::regex soundRow(R"(^\| (sound/\S+) \| .* \|$)");
  size_t images = 0;
  size_t sounds = 0;
  std::string line;
  std::smatch m;
  while (std::getline(in, line)) {
    // The captures in m point into line, so they must be used before the next getline changes it.
    if (std::regex_match(line, m, imageRow)) {
      ++images;
      const tl::ImageAsset* a = tl::findImageAsset(m[1].str());
      ASSERT_NE(a, nullptr) << m[1] << " is in SIZES.md but not in the inventory";
      EXPECT_EQ(a->width, std::stoi(m[2])) << m[1] << " width";
      EXPECT_EQ(a->height, std::stoi(m[3])) << m[1] << " height";
    } else if (std::regex_match(line, m, soundRow)) {
      ++sounds;
      EXPECT_NE(tl::findSoundAsset(m[1].str()), nullptr)
          << m[1] << " is in SIZES.md but not in the inventory";
    }
  }
  // The loop shows that each row is in the inventory; equal counts then catch assets without a
  // row, including rows whose layout the patterns no longer match.
  EXPECT_EQ(images, tl::imageAssets().size()) << "image rows in SIZES.md";
  EXPECT_EQ(sounds, tl::soundAssets().size()) << "sound rows in SIZES.md";
}

// The page's pack and the sound tests take the pipeline's list of what it shipped, not the
// folder: the list must name every file the game loads, the font and the page's icons, and no
// other, each of them there.
TEST(ShippedList, NamesExactlyTheGamesFilesTheFontAndTheIcons) {
  std::ifstream in(assetPath("manifest.txt"));
  ASSERT_TRUE(in) << "no manifest.txt in " << TIDELARK_ASSET_DIR;
  // A multiset keeps repeated lines, so a file listed twice differs from the expected list instead
  // of collapsing into one entry.
  std::multiset<std::string> listed;
  for (std::string line; std::getline(in, line);)
    if (!line.empty()) listed.insert(line);
  std::multiset<std::string> expected = {TIDELARK_FONT_ASSET, "icon/icon_192.png",
                                         "icon/icon_512.png", "icon/icon_maskable_512.png"};
  for (const auto& a : tl::imageAssets()) expected.insert(a.path);
  // Sounds are listed under their shipped name, not the .wav path the game uses.
  for (const auto& a : tl::soundAssets()) expected.insert(tl::engine::shippedSoundPath(a.path));
  EXPECT_EQ(listed, expected);
  for (const std::string& p : listed)
    EXPECT_FALSE(readFile(assetPath(p.c_str())).empty()) << p << " is listed but missing or empty";
}

// A missing file ends the test at once, while a wrong size is recorded and the remaining images
// are still checked.
TEST(RenderedImages, ExistDecodeAndHaveTheInventorySize) {
  for (const auto& a : tl::imageAssets()) {
    const auto bytes = readFile(assetPath(a.path));
    ASSERT_FALSE(bytes.empty()) << a.path << " is missing or empty under " << TIDELARK_ASSET_DIR;
    const PngInfo png = inspectPng(bytes);
    EXPECT_TRUE(png.ok) << a.path << ": " << png.error;
    EXPECT_EQ(png.width, static_cast<uint32_t>(a.width)) << a.path;
    EXPECT_EQ(png.height, static_cast<uint32_t>(a.height)) << a.path;
  }
}

// Pairs each path ending in "_push.png" with the path that lacks "_push", so "image/a_push.png"
// would look for "image/a.png". Both must have the same size, or a button would change its bounds
// when pressed.
TEST(RenderedImages, PressedButtonsMatchTheirNormalImageButDiffer) {
  for (const auto& a : tl::imageAssets()) {
    std::string path = a.path;
    const auto at = path.find("_push.png");
    if (at == std::string::npos) continue;
    const std::string normal = path.substr(0, at) + ".png";
    const tl::ImageAsset* n = tl::findImageAsset(normal);
    ASSERT_NE(n, nullptr) << path << " has no normal image " << normal;
    EXPECT_EQ(n->width, a.width) << path;
    EXPECT_EQ(n->height, a.height) << path;
    // The files are compared byte for byte, without decoding the pixels.
    EXPECT_NE(readFile(assetPath(a.path)), readFile(assetPath(n->path)))
        << path << " looks like " << normal;
  }
}

// Frames of one animation must share a size, so that swapping them leaves the bounding box alone,
// and no two may be the same file contents.
TEST(RenderedImages, AnimationFramesDiffer) {
  const std::vector<std::vector<const char*>> animations = {
      {"image/fish1.png", "image/fish2.png"},
      {"image/fishdead1.png", "image/fishdead2.png", "image/fishdead3.png"},
      {"image/fishbubble1.png", "image/fishbubble2.png", "image/fishbubble3.png",
       "image/fishbubble4.png"},
      {"image/coin_1.png", "image/coin_2.png", "image/coin_3.png", "image/coin_4.png"},
      {"image/seaurchin1.png", "image/seaurchin2.png", "image/seaurchin3.png",
       "image/seaurchin4.png"},
      {"image/shark1.png", "image/shark2.png"},
      {"image/cutscene_shark1.png", "image/cutscene_shark2.png"},
      {"image/deepfish1.png", "image/deepfish2.png"},
      {"image/shrimp1.png", "image/shrimp2.png"},
      {"image/blowfish1.png", "image/blowfish2.png"},
      {"image/octopus1.png", "image/octopus2.png"},
      {"image/tree1.png", "image/tree2.png"},
      {"image/shop_npc1.png", "image/shop_npc2.png"},
      {"image/shrimp_fx1.png", "image/shrimp_fx2.png", "image/shrimp_fx3.png"},
      {"image/blowfish_fx1.png", "image/blowfish_fx2.png", "image/blowfish_fx3.png"},
      {"image/magnet_effect1.png", "image/magnet_effect2.png"},
      {"image/touchguide1.png", "image/touchguide2.png"},
      {"image/firstgift1.png", "image/firstgift2.png"},
  };
  for (const auto& frames : animations) {
    for (size_t i = 0; i < frames.size(); ++i) {
      const tl::ImageAsset* a = tl::findImageAsset(frames[i]);
      ASSERT_NE(a, nullptr) << frames[i];
      // Safe to dereference below: on the first pass frames[0] is the frame just asserted
      // non-null.
      const tl::ImageAsset* first = tl::findImageAsset(frames[0]);
      EXPECT_EQ(a->width, first->width) << frames[i] << " changes the bounding box mid-animation";
      EXPECT_EQ(a->height, first->height) << frames[i] << " changes the bounding box mid-animation";
      // Starting at i + 1 compares each pair once, which makes six comparisons for four frames.
      for (size_t j = i + 1; j < frames.size(); ++j) {
        EXPECT_NE(readFile(assetPath(frames[i])), readFile(assetPath(frames[j])))
            << frames[i] << " and " << frames[j] << " are the same picture";
      }
    }
  }
}

// Decodes each shipped sound and compares it with the WAV it was encoded from. Vorbis codes audio
// in blocks, so an equal sample count shows that no block padding is left at the ends.
TEST(RenderedSounds, ShipAsVorbisOfTheSynthesizedLength) {
  for (const auto& a : tl::soundAssets()) {
    const ShippedSound sound = decodeShipped(a.path);
    ASSERT_TRUE(sound.ok) << a.path << ": " << sound.error;
    EXPECT_EQ(sound.decoded.channels, 1) << a.path;
    EXPECT_TRUE(sound.decoded.rate == 44100 || sound.decoded.rate == 22050)
        << a.path << " rate " << sound.decoded.rate;
    const WavInfo wav = synthesized(a.path);
    ASSERT_TRUE(wav.ok) << a.path << " as synthesized: " << wav.error;
    EXPECT_EQ(sound.samples.size(), wav.samples.size())
        << a.path << ": the decoder gives back exactly the samples encoded";
  }
}

TEST(RenderedSounds, EffectsAreShortAndEquallyLoud) {
  for (const auto& a : tl::soundAssets()) {
    // The music has its own length and loop test, and the 3-second limit below would reject it.
    if (std::string(a.path) == "sound/bgm_bubble.wav") continue;
    const ShippedSound sound = decodeShipped(a.path);
    ASSERT_TRUE(sound.ok) << a.path << ": " << sound.error;
    const double seconds = static_cast<double>(sound.samples.size()) / sound.decoded.rate;
    EXPECT_GT(seconds, 0.03) << a.path;
    EXPECT_LT(seconds, 3.0) << a.path;
    int peak = 0;
    // The sample is widened to int before abs, because 32768, the magnitude of the lowest sample,
    // does not fit 16 bits.
    for (int16_t s : sound.samples) peak = std::max(peak, std::abs(static_cast<int>(s)));
    // Full scale, 32767, is 0 dB. The limits below therefore accept peaks from about 8231 (-12 dB)
    // to about 30934 (-0.5 dB). An all-zero sound gives minus infinity and fails as too quiet.
    const double peakDb = 20.0 * std::log10(peak / 32767.0);
    EXPECT_GT(peakDb, -12.0) << a.path << " is too quiet";
    EXPECT_LT(peakDb, -0.5) << a.path << " clips";
  }
}

TEST(RenderedSounds, MusicLoopsSeamlesslyForTwentyToFortySeconds) {
  const ShippedSound music = decodeShipped("sound/bgm_bubble.wav");
  ASSERT_TRUE(music.ok) << music.error;
  const std::vector<int16_t>& samples = music.samples;
  const int rate = music.decoded.rate;
  const double seconds = static_cast<double>(samples.size()) / rate;
  EXPECT_GE(seconds, 20.0);
  EXPECT_LE(seconds, 40.0);
  // The step across the loop point is no larger than the biggest step inside the music.
  int biggestStep = 0;
  // Subtracting two 16-bit samples is done in int, so even a swing from one extreme to the other
  // does not overflow.
  for (size_t i = 1; i < samples.size(); ++i) {
    biggestStep = std::max(biggestStep, std::abs(samples[i] - samples[i - 1]));
  }
  // When the music loops, the first sample directly follows the last, so this is the step heard at
  // the seam.
  const int loopStep = std::abs(samples.front() - samples.back());
  EXPECT_LE(loopStep, biggestStep) << "the loop point jumps by " << loopStep;
  // Neither end is silent, or the loop would leave a gap.
  auto rms = [&](size_t from, size_t count) {
    // The caller must pass a count above zero and a range inside samples.
    double sum = 0.0;
    for (size_t i = from; i < from + count; ++i)
      sum += static_cast<double>(samples[i]) * samples[i];
    return std::sqrt(sum / static_cast<double>(count));
  };
  // A tenth of a second, 4410 samples at 44100 Hz. Each end is measured against the loudness of
  // the whole piece, so the check does not depend on the overall volume.
  const size_t tenth = size_t(rate) / 10;
  const double overall = rms(0, samples.size());
  EXPECT_GT(rms(0, tenth), 0.1 * overall) << "the music starts with silence";
  EXPECT_GT(rms(samples.size() - tenth, tenth), 0.1 * overall) << "the music ends with silence";
  // Across the seam, 50 ms either side as a loop plays them, no stretch of silent samples: a
  // decoder that padded or an encoder that delayed the stream would leave a run of near-zeros.
  // Two milliseconds is far longer than a zero crossing of this music lasts.
  const size_t side = size_t(rate) / 20, longestQuiet = size_t(rate) / 500;
  // The tail goes first and the head after it, in playing order. At 44100 Hz each side is 2205
  // samples, and longestQuiet comes to 88.
  std::vector<int16_t> seam(samples.end() - long(side), samples.end());
  seam.insert(seam.end(), samples.begin(), samples.begin() + long(side));
  size_t quiet = 0, worst = 0;
  for (int16_t s : seam) {
    // The run grows while samples stay within 16 of zero and restarts at the first louder one;
    // worst keeps the longest run, including one that crosses the seam.
    quiet = std::abs(static_cast<int>(s)) <= 16 ? quiet + 1 : 0;
    worst = std::max(worst, quiet);
  }
  EXPECT_LT(worst, longestQuiet) << "a run of " << worst << " silent samples at the loop seam";
}

}  // namespace
