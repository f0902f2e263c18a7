/*
 * Checks how a command line turns into settings for a run or into a refusal, without starting the
 * game. Each test passes its arguments through parse(), which puts a program name in front and
 * calls parseOptions(), then looks at the returned result and at the Options that were filled in.
 * Three outcomes are told apart: a run, a request for help that stops with exit code 0, and a
 * mistake that stops with exit code 2. The Options objects are made afresh for each command line,
 * so defaults show where an argument is left out.
 */
#include "desktop/options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tl::desktop {
namespace {

// args is a copy, so the name can go in as argv[0], where parsing expects the program, without
// changing the caller's list. No null pointer closes argv here; the count passed along is its only
// bound.
ParseResult parse(std::vector<std::string> args, Options* out) {
  args.insert(args.begin(), "tidelark");
  std::vector<const char*> argv;
  // The reference matters: c_str() must point into the strings held by args, as pointers into a
  // loop copy would dangle after each step.
  for (const auto& a : args) argv.push_back(a.c_str());
  return parseOptions(int(argv.size()), argv.data(), out);
}

TEST(Options, HelpListsEveryOptionAndExitsCleanly) {
  Options opt;
  ParseResult r = parse({"--help"}, &opt);
  EXPECT_FALSE(r.run);
  EXPECT_EQ(r.exitCode, 0);
  for (const char* name :
       {"--save-dir", "--mute", "--fullscreen", "--scale", "--seed", "--log-level", "--headless",
        "--no-render", "--script", "--screenshot", "--frames", "--store", "--autoplay", "--record",
        "--music-volume", "--effects-volume", "--reduced-flash", "--stretch"})
    EXPECT_NE(r.message.find(name), std::string::npos) << name << " missing from:\n" << r.message;
}

TEST(Options, ReadsEveryOption) {
  Options opt;
  // Both ways of giving a value are covered: as the next argument, and joined by an equals sign as
  // in --store=grant. A lone "-" must be read as the value of --script, not as an option.
  ParseResult r = parse(
      {"--save-dir",  "/tmp/x", "--mute",        "--scale",    "1.5",      "--seed",       "42",
       "--log-level", "warn",   "--headless",    "--script",   "-",        "--screenshot", "a.png",
       "--frames",    "10",     "--store=grant", "--autoplay", "--record", "r.txt"},
      &opt);
  ASSERT_TRUE(r.run) << r.message;
  EXPECT_EQ(opt.saveDir, "/tmp/x");
  EXPECT_TRUE(opt.mute);
  EXPECT_FLOAT_EQ(opt.scale, 1.5f);
  ASSERT_TRUE(opt.seed.has_value());
  EXPECT_EQ(*opt.seed, 42);
  EXPECT_EQ(opt.logLevel, engine::LogLevel::Warn);
  EXPECT_TRUE(opt.headless);
  EXPECT_EQ(opt.script, "-");
  EXPECT_EQ(opt.screenshot, "a.png");
  EXPECT_EQ(opt.frames, 10);
  EXPECT_EQ(opt.store, "grant");
  EXPECT_TRUE(opt.autoplay);
  EXPECT_EQ(opt.record, "r.txt");
}

TEST(Options, ThePictureKeepsItsProportionsUnlessAskedToStretch) {
  Options plain, stretched;
  ASSERT_TRUE(parse({}, &plain).run);
  ASSERT_TRUE(parse({"--stretch"}, &stretched).run);
  EXPECT_FALSE(plain.stretch);
  EXPECT_TRUE(stretched.stretch);
}

TEST(Options, ComfortOptionsAreForThisSessionOnlyWhenGiven) {
  Options given;
  ASSERT_TRUE(
      parse({"--music-volume", "0", "--effects-volume", "100", "--reduced-flash"}, &given).run);
  // 0 and 100 are the two ends of the allowed range. The optional keeps a given 0, which means
  // silence, apart from no value given at all.
  EXPECT_EQ(given.musicVolume, std::optional<int>(0));
  EXPECT_EQ(given.effectsVolume, std::optional<int>(100));
  EXPECT_TRUE(given.reducedFlash);
  Options none;
  ASSERT_TRUE(parse({}, &none).run);
  EXPECT_FALSE(none.musicVolume.has_value()) << "the settings file decides";
  EXPECT_FALSE(none.effectsVolume.has_value());
  EXPECT_FALSE(none.reducedFlash);
}

TEST(Options, HelpSaysThatThePlayerTakesOverFromAutoplay) {
  Options opt;
  ParseResult r = parse({"--help"}, &opt);
  EXPECT_NE(r.message.find("takes over"), std::string::npos) << r.message;
}

// These limits are also tried as values in the next test and, one step too high, in the table of
// mistakes, so changing a limit means changing all three places.
TEST(Options, HelpStatesTheLargestCounts) {
  Options opt;
  ParseResult r = parse({"--help"}, &opt);
  EXPECT_NE(r.message.find("at most 1000000"), std::string::npos) << r.message;
  EXPECT_NE(r.message.find("0 to 4294967295"), std::string::npos) << r.message;
  EXPECT_NE(r.message.find("most 1000000 frames a command"), std::string::npos) << r.message;
}

TEST(Options, TheBoundsThemselvesAreAllowed) {
  Options opt;
  ParseResult r =
      parse({"--frames", "1000000", "--seed", "4294967295", "--scale", "8", "--headless"}, &opt);
  ASSERT_TRUE(r.run) << r.message;
  EXPECT_EQ(opt.frames, 1000000);
  // This is 2^32 - 1, which a signed 32-bit integer could not hold.
  EXPECT_EQ(*opt.seed, 4294967295L);
}

TEST(Options, NoRenderIsHeadless) {
  Options opt;
  // The frame count is needed: a bare --headless, with nothing to say when it ends, is among the
  // mistakes below.
  ASSERT_TRUE(parse({"--no-render", "--frames", "3"}, &opt).run);
  EXPECT_TRUE(opt.headless);
}

TEST(Options, MistakesGiveAClearMessageAndExitCodeTwo) {
  // Each row is a command line to refuse and a text its message must contain: mostly the option at
  // fault, sometimes the bad value, such as "loud". Several numbers are one past a limit (101,
  // 1000001, 4294967296). The nan rows matter because every ordering comparison with NaN is false,
  // so a test for "too small or too large" alone would let it through.
  struct Case {
    std::vector<std::string> args;
    std::string mentions;
  } cases[] = {
      {{"--scale", "0"}, "--scale"},
      {{"--scale", "abc"}, "--scale"},
      {{"--seed", "x"}, "--seed"},
      {{"--log-level", "loud"}, "loud"},
      {{"--frames", "-3"}, "--frames"},
      {{"--store", "free"}, "free"},
      {{"--bogus"}, "--bogus"},
      {{"--save-dir"}, "--save-dir"},
      {{"--screenshot", "a.png"}, "--frames"},
      {{"--no-render", "--frames", "2", "--screenshot", "a.png"}, "--no-render"},
      {{"--headless"}, "--script"},
      {{"--script", "s.txt", "--record", "s.txt"}, "--record"},
      {{"--music-volume", "abc"}, "--music-volume"},
      {{"--music-volume", "101"}, "--music-volume"},
      {{"--music-volume", "-1"}, "--music-volume"},
      {{"--effects-volume", "nan"}, "--effects-volume"},
      {{"--effects-volume", "inf"}, "--effects-volume"},
      {{"--effects-volume", "50.5"}, "--effects-volume"},
      {{"--effects-volume", "1e2"}, "--effects-volume"},
      {{"--effects-volume"}, "--effects-volume"},
      {{"--scale", "nan"}, "--scale"},
      {{"--scale", "-nan"}, "--scale"},
      {{"--scale", "inf"}, "--scale"},
      {{"--scale", "NAN(1)"}, "--scale"},
      {{"--frames", "1000001"}, "--frames"},
      {{"--frames", "99999999999"}, "--frames"},
      {{"--seed", "-1"}, "--seed"},
      {{"--seed", "4294967296"}, "--seed"},
      {{"--seed", "nan"}, "--seed"},
  };
  for (const Case& c : cases) {
    // A fresh object for each row keeps a value read before one refusal from affecting the next.
    Options opt;
    ParseResult r = parse(c.args, &opt);
    std::string joined;
    for (const auto& a : c.args) joined += a + " ";
    EXPECT_FALSE(r.run) << joined;
    EXPECT_EQ(r.exitCode, 2) << joined;
    EXPECT_NE(r.message.find(c.mentions), std::string::npos)
        << "for `" << joined << "` the message should mention " << c.mentions << ", got:\n"
        << r.message;
  }
}

}  // namespace
}  // namespace tl::desktop
