// The desktop program against a real board: a best it sets is replayed and ranked with the
// score the game showed; with no board answering, the run waits beside the save for the next
// session that reaches one.
#include <gtest/gtest.h>
#include <httplib.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <regex>

#include "tests/board/board_program.h"
#include "tests/board/store_backends.h"

namespace tl::test {
namespace {

using Json = nlohmann::json;

// A run of stage 1 that the fish ends by sinking into the course: a best of a few points.
const char* kPlay =
    "set FIRSTGIFT true\n"
    "frames 10\n"
    "tap image=image/menu_play.png\n"
    "frames 45\n"
    "tap label=1\n"
    "frames 60\n"
    "touch down 500 300\n"
    "frames 1\n"
    "touch up 500 300\n"
    "frames 2000\n";

std::string ReadFile(const std::string& path) {
  std::ifstream in(path);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

int Play(const std::string& saveDir, const std::string& board, const std::string& script) {
  const std::string command = std::string(TIDELARK_PROGRAM) + " --headless --no-render" +
                              " --save-dir " + saveDir + " --script " + script +
                              (board.empty() ? "" : " --board " + board) + " >/dev/null 2>&1";
  const int status = std::system(command.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

int64_t Highscore(const std::string& saveDir) {
  std::smatch m;
  const std::string rec = ReadFile(saveDir + "/player.rec");
  static const std::regex line(R"(\ni HIGHSCORE (\d+))");
  return std::regex_search(rec, m, line) ? std::stoll(m[1]) : -1;
}

class DesktopBoardTest : public ::testing::Test {
 protected:
  void SetUp() override {
    replayer_ = TIDELARK_REPLAYER;
    script_ = scratch_.file("play.txt");
    std::ofstream(script_) << kPlay;
    std::string why;
    url_ = freshDatabase("sqlite", scratch_, &why);
    std::filesystem::create_directories(scratch_.file("save"));
  }
  std::vector<std::string> ReplayArgs() const {
    std::vector<std::string> args = {"--replayer", replayer_};
    // A sanitized replayer reserves far more address space than any limit would allow.
    if (TIDELARK_SANITIZED) args.insert(args.end(), {"--replay-memory", "0"});
    return args;
  }
  ScratchDir scratch_;
  std::string replayer_, script_, url_;
};

TEST_F(DesktopBoardTest, ABestSetOnTheDesktopIsRankedWithTheScoreTheGameShowed) {
  BoardProgram board(url_, ReplayArgs());
  ASSERT_GT(board.port(), 0) << board.output();
  const std::string url = "http://127.0.0.1:" + std::to_string(board.port());
  ASSERT_EQ(Play(scratch_.file("save"), url, script_), 0);
  const int64_t shown = Highscore(scratch_.file("save"));
  ASSERT_GT(shown, 0) << "the run set no best";

  httplib::Client client("127.0.0.1", board.port());
  const std::string id =
      std::regex_replace(ReadFile(scratch_.file("save/board.ini")),
                         std::regex(R"(^player=([0-9a-f]{32})\n[\s\S]*$)"), "$1");
  auto me = client.Get("/api/players/" + id);
  ASSERT_TRUE(me);
  ASSERT_EQ(me->status, 200) << me->body;
  EXPECT_EQ(Json::parse(me->body)["best"], shown);
  EXPECT_TRUE(std::filesystem::is_empty(scratch_.file("save/board-queue")))
      << "an accepted run still waits";
}

TEST_F(DesktopBoardTest, WithNoBoardAnsweringTheRunWaitsForTheNextSession) {
  // A port nothing listens on: the board of a later session.
  ASSERT_EQ(Play(scratch_.file("save"), "http://127.0.0.1:1", script_), 0);
  std::vector<std::string> waiting;
  for (const auto& e : std::filesystem::directory_iterator(scratch_.file("save/board-queue")))
    waiting.push_back(e.path().filename().string());
  ASSERT_EQ(waiting.size(), 1u);

  BoardProgram board(url_, ReplayArgs());
  ASSERT_GT(board.port(), 0) << board.output();
  const std::string idle = scratch_.file("idle.txt");
  std::ofstream(idle) << "frames 10\n";
  ASSERT_EQ(Play(scratch_.file("save"), "http://127.0.0.1:" + std::to_string(board.port()), idle),
            0);
  httplib::Client client("127.0.0.1", board.port());
  auto top = client.Get("/api/board");
  ASSERT_TRUE(top);
  const Json j = Json::parse(top->body);
  ASSERT_EQ(j["top"].size(), 1u) << top->body;
  EXPECT_EQ(j["top"][0]["score"], Highscore(scratch_.file("save")));
}

}  // namespace
}  // namespace tl::test
