// Recordings played by the game and sent to the board program with its real replayer: honest
// ones are ranked with the score the game reached, tampered ones are refused with their reason,
// on SQLite and on PostgreSQL. The short form plays a few seeds; TIDELARK_BOARD_LONG=1 plays
// 200 honest recordings and 1,000 tampered ones (docs/board.md).
#include <gtest/gtest.h>
#include <httplib.h>
#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>
#include <random>
#include <regex>
#include <sstream>

#include "tests/board/board_program.h"
#include "tests/board/store_backends.h"

namespace tl::test {
namespace {

using Json = nlohmann::json;

bool LongForm() {
  const char* v = std::getenv("TIDELARK_BOARD_LONG");
  return v && std::string(v) == "1";
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

std::string Joined(const std::vector<std::string>& lines) {
  std::string out;
  for (const std::string& l : lines) out += l + "\n";
  return out;
}

// A run of stage 1 played by autoplay from a fresh save until the fish has used its run or the
// frames are up; the program writes it as a recording.
std::string RecordHonest(const ScratchDir& scratch, int seed) {
  const std::string script = scratch.file("play" + std::to_string(seed) + ".txt");
  std::ofstream(script) << "set FIRSTGIFT true\nframes 10\ntap image=image/menu_play.png\n"
                           "frames 45\ntap label=1\nframes 60\nautoplay on\nframes "
                        << 600 + seed % 7 * 150 << "\n";
  const std::string out = scratch.file("run" + std::to_string(seed) + ".txt");
  const std::string save = scratch.file("save" + std::to_string(seed));
  const std::string command = std::string(TIDELARK_PROGRAM) + " --headless --no-render --seed " +
                              std::to_string(seed) + " --save-dir " + save + " --record " + out +
                              " --script " + script + " >/dev/null 2>&1";
  const int status = std::system(command.c_str());
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return "";
  return ReadFile(out);
}

int64_t FinalValue(const std::string& recording, const std::string& path) {
  std::smatch m;
  const std::regex line("\nexpect " + path + " == (\\d+)\n");
  std::string::const_iterator from = recording.begin();
  int64_t value = -1;
  while (std::regex_search(from, recording.end(), m, line)) {
    value = std::stoll(m[1]);
    from = m[0].second;
  }
  return value;
}

// Whether the game's own scripted mode finds every check of a recording holding: the tamper
// that changes nothing the recording checks is no tamper at all, and is not counted.
bool GameAccepts(const ScratchDir& scratch, const std::string& recording) {
  const std::string file = scratch.file("oracle.txt");
  std::ofstream(file) << recording;
  const std::string command = std::string(TIDELARK_PROGRAM) + " --headless --no-render" +
                              " --save-dir " + scratch.file("oracle-save") + " --script " + file +
                              " >/dev/null 2>&1";
  std::system(("rm -rf " + scratch.file("oracle-save")).c_str());
  const int status = std::system(command.c_str());
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

struct Tamper {
  const char* kind;
  const char* reason;  // in the refusal's reason
};

// One tampered copy of an honest recording, of the given kind; empty when this recording has
// nothing of that kind to tamper with.
std::string Tampered(const std::string& honest, int kind, std::mt19937& random) {
  std::vector<std::string> lines = Lines(honest);
  size_t dump = lines.size();
  while (dump > 0 && lines[dump - 1] != "dump") --dump;
  if (dump == 0) return "";
  --dump;
  switch (kind) {
    case 0: {  // one input moved to a later frame, after the final dump was written
      std::vector<size_t> inputs;
      for (size_t i = 0; i + 1 < dump; ++i)
        if (lines[i].rfind("touch ", 0) == 0 && lines[i + 1].rfind("frames ", 0) == 0)
          inputs.push_back(i);
      if (inputs.empty()) return "";
      const size_t at = inputs[random() % inputs.size()];
      std::swap(lines[at], lines[at + 1]);
      return Joined(lines);
    }
    case 1: {  // the final score check edited
      for (size_t i = dump; i < lines.size(); ++i)
        if (lines[i].rfind("expect record.HIGHSCORE == ", 0) == 0) {
          lines[i] = "expect record.HIGHSCORE == " +
                     std::to_string(std::stoll(lines[i].substr(27)) + 1 + random() % 500);
          return Joined(lines);
        }
      return "";
    }
    case 2:  // start coins past the cap
      for (std::string& l : lines)
        if (l.rfind("set COIN ", 0) == 0) {
          l = "set COIN " + std::to_string(1000000000 + random() % 1000);
          return Joined(lines);
        }
      return "";
    case 3: {  // cut short
      lines.resize(dump - random() % std::min<size_t>(dump / 2, 40));
      return Joined(lines);
    }
    default:  // another version's header
      for (std::string& l : lines)
        if (l.rfind("version ", 0) == 0) {
          l += "." + std::to_string(1 + random() % 9);
          return Joined(lines);
        }
      return "";
  }
}

const std::vector<Tamper> kTampers = {
    {"an input moved", "expect"},
    {"the final check edited", "expect"},
    {"start coins past the cap", "COIN 1000000"},
    {"cut short", "cut short"},
    {"another version", "another game version"},
};

class AcceptanceTest : public ::testing::TestWithParam<std::string> {};

TEST_P(AcceptanceTest, HonestRunsAreRankedWithTheirScoreAndTamperedOnesRefusedWithTheirReason) {
  ScratchDir scratch;
  std::string why;
  const std::string url = freshDatabase(GetParam(), scratch, &why);
  ASSERT_FALSE(url.empty()) << why;
  std::vector<std::string> args = {
      "--replayer", TIDELARK_REPLAYER, "--player-rate", "1000000",         "--player-burst",
      "1000000",    "--address-rate",  "1000000",       "--address-burst", "1000000"};
  if (TIDELARK_SANITIZED) args.insert(args.end(), {"--replay-memory", "0"});
  BoardProgram board(url, args);
  ASSERT_GT(board.port(), 0) << board.output();
  httplib::Client client("127.0.0.1", board.port());
  client.set_read_timeout(120, 0);

  const int honestCount = LongForm() ? 200 : 3;
  const int tamperedCount = LongForm() ? 1000 : int(kTampers.size()) * 2;
  std::mt19937 random(11);
  std::vector<std::string> honest;
  for (int seed = 1; seed <= honestCount; ++seed) {
    const std::string recording = RecordHonest(scratch, seed);
    ASSERT_FALSE(recording.empty()) << "seed " << seed << " recorded nothing";
    honest.push_back(recording);
    char player[40];
    std::snprintf(player, sizeof player, "%032x", seed);
    auto res = client.Post(
        "/api/runs",
        Json{{"player", player}, {"name", "Seed " + std::to_string(seed)}, {"recording", recording}}
            .dump(),
        "application/json");
    ASSERT_TRUE(res) << "seed " << seed;
    ASSERT_EQ(res->status, 201) << "seed " << seed << ": " << res->body;
    EXPECT_EQ(Json::parse(res->body)["score"], FinalValue(recording, "record.HIGHSCORE"))
        << "seed " << seed;
  }

  int refused = 0;
  for (int n = 0; refused < tamperedCount; ++n) {
    ASSERT_LT(n, tamperedCount * 3) << "too few tampers could be made";
    const int kind = n % int(kTampers.size());
    const std::string text = Tampered(honest[random() % honest.size()], kind, random);
    if (text.empty()) continue;
    // A moved input the recording's checks cannot see changes nothing worth ranking.
    if (kind == 0 && GameAccepts(scratch, text)) continue;
    auto res = client.Post(
        "/api/runs",
        Json{
            {"player", "ffffffffffffffffffffffffffffffff"}, {"name", "Tamper"}, {"recording", text}}
            .dump(),
        "application/json");
    ASSERT_TRUE(res) << kTampers[kind].kind;
    EXPECT_TRUE(res->status == 400 || res->status == 422)
        << kTampers[kind].kind << ": " << res->status << " " << res->body;
    EXPECT_NE(Json::parse(res->body).value("reason", "").find(kTampers[kind].reason),
              std::string::npos)
        << kTampers[kind].kind << ": " << res->body;
    ++refused;
  }
  auto tamperer = client.Get("/api/players/ffffffffffffffffffffffffffffffff");
  ASSERT_TRUE(tamperer);
  EXPECT_EQ(tamperer->status, 404) << "a tampered run reached the board: " << tamperer->body;
}

INSTANTIATE_TEST_SUITE_P(Databases, AcceptanceTest, ::testing::Values("sqlite", "postgres"),
                         [](const auto& info) { return info.param; });

}  // namespace
}  // namespace tl::test
