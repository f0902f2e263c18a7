// Recording sessions with --record and replaying them with --script; autoplay in a script.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "program_run.h"

namespace {

using tl::desktop::test::Json;
using tl::desktop::test::RunResult;

class Replay : public tl::desktop::test::ProgramRun {
 protected:
  std::vector<std::string> lines(const std::string& path) {
    std::ifstream in(path);
    std::vector<std::string> out;
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
  }
  static bool has(const std::vector<std::string>& lines, const std::string& line) {
    for (const std::string& l : lines)
      if (l == line) return true;
    return false;
  }
  std::string recording() const { return dir_ + "/rec.txt"; }
  RunResult replay() { return runProgram("--headless --script '" + recording() + "'"); }
};

// Only the store's own account of a request differs: in a replay the store is closed, and the
// recorded answer comes from the recording's `host` line instead.
Json withoutStoreLines(Json log) {
  Json out = Json::array();
  for (const Json& line : log)
    if (line.get<std::string>().rfind("desktop host: purchase of coin pack", 0) != 0)
      out.push_back(line);
  return out;
}

// Title, stage select, the coin shop (one request the desktop store cancels, one the script
// answers), a heart pack, then a run of stage 1 under autoplay, paused, a clock jump, the
// application hidden and shown, and autoplay again.
const char* kSession = R"(clock 1800000000
set HEARTCOUNT 0
set HEARTRESTORETIME 1800000000
frames 10
tap image=image/menu_play.png
frames 60
expect scene == SceneStageSelect
tap label=1
frames 5
tap image=image/heartbuy.png
frames 5
expect scene_fields.isCoinShopOpen == true
tap image=image/coinbuy_1.png
frames 5
expect scene_fields.isPurchasePending == false
host store off
tap image=image/coinbuy_2.png
frames 20
expect scene_fields.isPurchasePending == true
host complete 2
frames 5
expect record.COIN == 2500
dump
tap label=1
frames 5
tap image=image/heartbuy.png
frames 5
expect record.HEARTCOUNT > 0
tap label=1
frames 90
expect scene == SceneGame
hold 30
frames 20
autoplay on
frames 2400
key back
frames 10
clock +900
background
frames 5
foreground
frames 30
autoplay on
frames 400
dump
)";

TEST_F(Replay, AScriptedSessionReplaysToTheSameDumps) {
  RunResult original = run(kSession, "--seed 11 --record '" + recording() + "'");
  ASSERT_EQ(original.exitCode, 0) << original.err;
  ASSERT_EQ(original.dumps.size(), 2u);
  EXPECT_GE(original.dumps[1]["record"]["LASTUNLOCKSTAGE"], 2) << "autoplay cleared stage 1";

  std::vector<std::string> rec = lines(recording());
  ASSERT_FALSE(rec.empty());
  for (const char* line : {"seed 11", "clock 1800000000", "host store off", "set HEARTCOUNT 30",
                           "host cancel", "host complete 2", "key back down", "key back up",
                           "clock +900", "background", "foreground"})
    EXPECT_TRUE(has(rec, line)) << "the recording lacks `" << line << "`";
  const auto commands = std::find_if(
      rec.begin(), rec.end(), [](const std::string& l) { return !l.empty() && l[0] != '#'; });
  ASSERT_NE(commands, rec.end());
  EXPECT_EQ(commands->rfind("version ", 0), 0u) << "it names its game first: " << *commands;
  EXPECT_FALSE(has(rec, "autoplay on")) << "autoplay's inputs are recorded, not autoplay";
  EXPECT_EQ(rec.back().rfind("expect ", 0), 0u) << "it ends checking the final state";
  EXPECT_TRUE(has(rec, "expect frame == " + original.dumps[1]["frame"].dump()));

  removeSave();
  RunResult again = replay();
  ASSERT_EQ(again.exitCode, 0) << again.err;
  ASSERT_EQ(again.dumps.size(), 3u) << "the session's two dumps, then the recording's own";
  for (size_t i = 0; i < 2; ++i) {
    const Json& a = original.dumps[i];
    const Json& b = again.dumps[i];
    for (const auto& [key, value] : a.items()) {
      if (key == "log") continue;
      EXPECT_EQ(value, b[key]) << "dump " << i << " differs in " << key;
    }
    EXPECT_EQ(withoutStoreLines(a["log"]), withoutStoreLines(b["log"])) << "dump " << i;
  }
  // The recording's closing dump: the same state, with nothing new since the last one.
  const Json& last = again.dumps[2];
  for (const char* key : {"frame", "scene", "record", "stored", "globals", "scene_fields", "nodes"})
    EXPECT_EQ(last[key], original.dumps[1][key]) << key;
  EXPECT_TRUE(last["log"].empty()) << last["log"];
}

TEST_F(Replay, AnAutoplayedSessionReplaysAndATamperedOneFailsItsChecks) {
  // Played, not scripted: the seed is drawn and the game keeps its own clock.
  RunResult played =
      runProgram("--headless --frames 3000 --autoplay --record '" + recording() + "'");
  ASSERT_EQ(played.exitCode, 0) << played.err;
  std::vector<std::string> rec = lines(recording());
  ASSERT_GT(rec.size(), 30u);
  std::regex seedLine("seed [0-9]+"), touchLine("touch (down|up) [0-9.]+ [0-9.]+");
  int seeds = 0, touches = 0;
  for (const std::string& l : rec) {
    seeds += std::regex_match(l, seedLine);
    touches += std::regex_match(l, touchLine);
  }
  EXPECT_EQ(seeds, 1);
  EXPECT_GT(touches, 20) << "autoplay's taps and steering";
  EXPECT_TRUE(has(rec, "expect frame == 3000"));
  EXPECT_TRUE(has(rec, "expect scene == SceneGame")) << "autoplay got into a run";

  removeSave();
  RunResult again = replay();
  ASSERT_EQ(again.exitCode, 0) << again.err;
  ASSERT_EQ(again.dumps.size(), 1u);
  EXPECT_EQ(again.dumps[0]["frame"], 3000);

  // Another seed makes another run: the recording's checks notice. A few drawn seeds end these
  // 3000 frames in the very state seed 1 does, so this part records a seed of its own.
  removeSave();
  RunResult seeded =
      runProgram("--headless --frames 3000 --autoplay --seed 7 --record '" + recording() + "'");
  ASSERT_EQ(seeded.exitCode, 0) << seeded.err;
  rec = lines(recording());
  ASSERT_TRUE(has(rec, "seed 7"));
  std::ofstream out(recording());
  for (const std::string& l : rec) out << (std::regex_match(l, seedLine) ? "seed 1" : l) << "\n";
  out.close();
  removeSave();
  RunResult tampered = replay();
  EXPECT_EQ(tampered.exitCode, 1) << "a different run passed every check";
  EXPECT_NE(tampered.err.find(": expect "), std::string::npos) << tampered.err;
}

TEST_F(Replay, AWindowedSessionPacedInRealTimeReplaysFrameExactly) {
  // In a window the pacer may run several ticks per drawn frame; inputs must keep their tick.
  RunResult played = runProgram("--mute --frames 150 --autoplay --record '" + recording() + "'",
                                "env SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy");
  ASSERT_EQ(played.exitCode, 0) << played.err;
  std::vector<std::string> rec = lines(recording());
  EXPECT_TRUE(has(rec, "expect frame == 150"));
  removeSave();
  RunResult again = replay();
  EXPECT_EQ(again.exitCode, 0) << again.err;
}

TEST_F(Replay, AutoplayOnInAScriptClearsStageOneFromTheStageSelect) {
  // Stage 1 ends after about 2000 frames of play.
  RunResult r =
      run("frames 10\ntap image=image/menu_play.png\nframes 60\n"
          "expect scene == SceneStageSelect\nexpect record.LASTUNLOCKSTAGE == 1\n"
          "autoplay on\nframes 2700\nautoplay off\n"
          "expect record.LASTUNLOCKSTAGE >= 2\nexpect stored.LASTUNLOCKSTAGE >= 2\n"
          "expect scene == SceneGame\n",
          "--seed 7");
  EXPECT_EQ(r.exitCode, 0) << r.err;
}

}  // namespace
