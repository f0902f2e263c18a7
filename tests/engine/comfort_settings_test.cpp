/*
 * Checks how a volume is read and stepped and how the settings turn into text and back. Both
 * parsers are given outputs that already hold a telling value, so the checks see what was written
 * as well as what was returned. A refused text must leave that value alone, while an accepted
 * settings text replaces it, with defaults for the keys it leaves out.
 */
#include "engine/core/comfort_settings.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tl::engine {
namespace {

TEST(ComfortSettings, VolumesAreDecimalDigitsFrom0To100) {
  struct Case {
    const char* text;
    bool ok;
    int value;
  };
  const std::vector<Case> cases = {
      {"0", true, 0},    {"100", true, 100}, {"007", true, 7},   {"55", true, 55},
      {"101", false, 0}, {"-1", false, 0},   {"", false, 0},     {"1e2", false, 0},
      {"nan", false, 0}, {"inf", false, 0},  {"50.0", false, 0}, {" 50", false, 0},
      {"+50", false, 0}, {"0x10", false, 0}, {"1000", false, 0}, {"99999999999", false, 0},
  };
  for (const Case& c : cases) {
    // -7 lies outside 0 to 100, so finding it afterwards shows that a refused text wrote nothing.
    int out = -7;
    EXPECT_EQ(parseVolume(c.text, &out), c.ok) << '"' << c.text << '"';
    EXPECT_EQ(out, c.ok ? c.value : -7) << '"' << c.text << "\" must leave out alone when refused";
  }
}

// The step is 10, so 95 + 10 = 105 is held at 100 and 5 - 10 = -5 at 0.
TEST(ComfortSettings, StepsStayWithinRange) {
  EXPECT_EQ(stepVolume(100, ComfortSettings::kVolumeStep), 100);
  EXPECT_EQ(stepVolume(95, ComfortSettings::kVolumeStep), 100);
  EXPECT_EQ(stepVolume(5, -ComfortSettings::kVolumeStep), 0);
  EXPECT_EQ(stepVolume(50, -ComfortSettings::kVolumeStep), 40);
}

TEST(ComfortSettings, TheTextFormRoundTrips) {
  ComfortSettings s;
  s.musicVolume = 30;
  s.effectsVolume = 0;
  s.reducedFlash = true;
  ComfortSettings back;
  std::string why;
  ASSERT_TRUE(parseComfortSettings(serializeComfortSettings(s), &back, &why)) << why;
  EXPECT_EQ(back, s);
  // back still holds 30, 0 and true from the first parse, so this passes only if all three are
  // overwritten.
  ASSERT_TRUE(parseComfortSettings(serializeComfortSettings(ComfortSettings{}), &back, &why));
  EXPECT_EQ(back, ComfortSettings{});
}

TEST(ComfortSettings, LeftOutKeysKeepTheirDefaultsAndCommentsAreSkipped) {
  ComfortSettings out;
  // The text does not name this key, so 3 must give way to the default of 100 rather than survive.
  out.musicVolume = 3;
  std::string why;
  ASSERT_TRUE(parseComfortSettings("# mine\r\n\n  effects_volume = 40 \r\n", &out, &why)) << why;
  EXPECT_EQ(out.musicVolume, 100);
  EXPECT_EQ(out.effectsVolume, 40);
  EXPECT_FALSE(out.reducedFlash);
}

TEST(ComfortSettings, DamagedTextIsRefusedWholeAndSaysWhy) {
  // The explicit length of 15 keeps the zero byte after the 5; built from the bare literal, the
  // string would stop before it.
  const std::vector<std::string> damaged = {
      "music_volume=150\n",
      "music_volume=\n",
      "effects_volume=abc\n",
      "reduced_flash=yes\n",
      "music_volume=50\nmusic_volume=60\n",
      "volume=50\n",
      "music_volume 50\n",
      std::string("music_volume=5\0", 15),
      "effects_volume=50\nreduced_flash=2\n",
  };
  for (const std::string& text : damaged) {
    ComfortSettings out;
    // Catches a parser that stores as it goes: with the repeated key, the 50 of the first line
    // would already be here when the second is refused.
    out.musicVolume = 12;
    std::string why;
    EXPECT_FALSE(parseComfortSettings(text, &out, &why)) << text;
    EXPECT_EQ(out.musicVolume, 12) << text;
    EXPECT_FALSE(why.empty()) << text;
  }
}

}  // namespace
}  // namespace tl::engine
