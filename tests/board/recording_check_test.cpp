// What the server refuses before it spends a replay: too large, not a recording the game
// writes, a start state the rules cannot reach, a recording cut short.
#include "board/recording_check.h"

#include <gtest/gtest.h>

namespace tl::test {
namespace {

using board::RecordingCheck;
using Verdict = RecordingCheck::Verdict;

const std::string kStart =
    "# A tidelark session\n"
    "seed 7\n"
    "clock 1798273177\n"
    "host store off\n"
    "set COIN 120\n"
    "set LASTUNLOCKSTAGE 3\n"
    "set LEVEL 2\n";
const std::string kPlay =
    "touch down 682 85\n"
    "frames 1\n"
    "touch up 682 85\n"
    "frames 240\n"
    "key back down\n"
    "key back up\n"
    "frames 60\n";
const std::string kEnd =
    "dump\n"
    "expect record.HIGHSCORE == 633\n"
    "expect record.ACHIEVEMENT300HIGHSCORE == true\n"
    "expect scene == SceneGame\n";

std::string Replace(std::string text, const std::string& from, const std::string& to) {
  const size_t at = text.find(from);
  if (at == std::string::npos) throw std::runtime_error("no " + from + " in the fixture");
  return text.replace(at, from.size(), to);
}

std::string WithCrlf(const std::string& text) {
  std::string out;
  for (char c : text) out += c == '\n' ? std::string("\r\n") : std::string(1, c);
  return out;
}

TEST(RecordingCheckTest, AnHonestRecordingPassesWithItsFramesAndFinalState) {
  const RecordingCheck c = board::checkRecording(kStart + kPlay + kEnd, {});
  EXPECT_EQ(c.verdict, Verdict::Ok) << c.reason;
  EXPECT_EQ(c.frames, 301);
  const std::map<std::string, std::string> finals = {{"record.HIGHSCORE", "633"},
                                                     {"record.ACHIEVEMENT300HIGHSCORE", "true"},
                                                     {"scene", "SceneGame"}};
  EXPECT_EQ(c.finalValues, finals);
  EXPECT_EQ(
      board::checkRecording("# Fisch \xc3\xa4 \xe2\x82\xac\n" + kStart + kPlay + kEnd, {}).verdict,
      Verdict::Ok)
      << "a note in UTF-8 is text";
  EXPECT_EQ(board::checkRecording(WithCrlf(kStart + kPlay + kEnd), {}).verdict, Verdict::Ok)
      << "a recording carried through an editor keeps its CRLF";
}

TEST(RecordingCheckTest, RefusesWhatNoHonestRecordingHolds) {
  const std::string honest = kStart + kPlay + kEnd;
  struct Case {
    const char* what;
    std::string text;
    Verdict verdict;
    const char* reason;
  };
  const std::vector<Case> cases = {
      {"another game version", "version 0.0.9\n" + honest, Verdict::Refused,
       "another game version: made with 0.0.9"},
      {"start coins past the cap", Replace(honest, "set COIN 120", "set COIN 1000000000"),
       Verdict::Refused, "COIN 1000000000 is outside 0..999999999"},
      {"negative start coins", Replace(honest, "set COIN 120", "set COIN -5"), Verdict::Refused,
       "start state out of the rules"},
      {"a stage past the last", Replace(honest, "set LASTUNLOCKSTAGE 3", "set LASTUNLOCKSTAGE 97"),
       Verdict::Refused, "LASTUNLOCKSTAGE 97"},
      {"level 0", Replace(honest, "set LEVEL 2", "set LEVEL 0"), Verdict::Refused, "LEVEL 0"},
      {"the record changed mid-run", Replace(honest, "frames 240\n", "frames 240\nset COIN 900\n"),
       Verdict::Refused, "the start state changes during the run"},
      {"a seed mid-run", Replace(honest, "frames 240\n", "frames 240\nseed 3\n"), Verdict::Refused,
       "the start state changes during the run"},
      {"cut short", kStart + kPlay, Verdict::Refused, "cut short"},
      {"cut inside the final checks", kStart + kPlay + "dump\n", Verdict::Refused, "cut short"},
      {"input after the final state", honest + "touch down 1 1\n", Verdict::Refused, "cut short"},
      {"frames after the final state", honest + "frames 10\n", Verdict::Refused, "cut short"},
      {"no frame at all", kStart + kEnd, Verdict::Refused, "plays no frame"},
      {"a screenshot", Replace(honest, "dump\n", "screenshot ../../x.png\ndump\n"),
       Verdict::Refused, "a screenshot is not a recording"},
      {"autoplay", Replace(honest, "frames 240", "autoplay on\nframes 240"), Verdict::Refused,
       "autoplay"},
      {"a tap by image", Replace(honest, "frames 240", "tap image=image/menu_play.png\nframes 240"),
       Verdict::Refused, "a scripted tap"},
      {"a scripted hold", Replace(honest, "frames 240", "hold 240"), Verdict::Refused,
       "a scripted hold"},
      {"an open store", Replace(honest, "host store off", "host store on"), Verdict::Refused,
       "an open store"},
      {"a key press in one line", Replace(honest, "key back down\nkey back up", "key back"),
       Verdict::Refused, "a scripted key press"},
      {"an unknown command", Replace(honest, "frames 240", "teleport 3"), Verdict::Malformed,
       "line 11"},
      {"a broken number", Replace(honest, "frames 240", "frames 24o"), Verdict::Malformed,
       "line 11"},
      {"a NUL byte", Replace(honest, "frames 240", std::string("frames 240\0", 11)),
       Verdict::Malformed, "NUL"},
      {"bytes that are not UTF-8", Replace(honest, "# A tidelark session", "# \xff\xfe session"),
       Verdict::Malformed, "not UTF-8"},
      {"a UTF-8 sequence cut at the end", honest + "# \xe2\x82", Verdict::Malformed, "not UTF-8"},
  };
  for (const Case& c : cases) {
    const RecordingCheck got = board::checkRecording(c.text, {});
    EXPECT_EQ(got.verdict, c.verdict) << c.what << ": " << got.reason;
    EXPECT_NE(got.reason.find(c.reason), std::string::npos)
        << c.what << ": the reason reads \"" << got.reason << "\", not \"" << c.reason << "\"";
  }
}

TEST(RecordingCheckTest, SizeAndLengthLimitsHoldAtTheirEdges) {
  const std::string honest = kStart + kPlay + kEnd;
  board::RecordingLimits limits;
  limits.maxBytes = honest.size();
  limits.maxFrames = 301;
  EXPECT_EQ(board::checkRecording(honest, limits).verdict, Verdict::Ok);
  EXPECT_EQ(board::checkRecording(honest + "\n", limits).verdict, Verdict::TooLarge);
  limits.maxBytes = honest.size() + 100;
  limits.maxFrames = 300;
  const RecordingCheck longer = board::checkRecording(honest, limits);
  EXPECT_EQ(longer.verdict, Verdict::Refused);
  EXPECT_NE(longer.reason.find("longer than 300 frames"), std::string::npos) << longer.reason;
}

}  // namespace
}  // namespace tl::test
