// The board program as it is deployed: killed with -9 while runs arrive, every acknowledged run
// is there after the restart; two of it on one PostgreSQL database answer as one board.
#include "tests/board/board_program.h"

#include <gtest/gtest.h>
#include <httplib.h>
#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <nlohmann/json.hpp>
#include <thread>

#include "tests/board/store_backends.h"

namespace tl::test {
namespace {

using Json = nlohmann::json;

std::string PlayerId(int n) {
  char id[40];
  std::snprintf(id, sizeof id, "%032x", n + 1);
  return id;
}

// A recording the stand-in replayer accepts with the score its final state claims.
std::string Recording(int64_t score, const std::string& salt) {
  return "# " + salt +
         "\nseed 1\ntouch down 1 1\nframes 31\ntouch up 1 1\nframes 5\ndump\n"
         "expect record.HIGHSCORE == " +
         std::to_string(score) + "\n";
}

std::string Body(int player, const std::string& recording) {
  return Json{{"player", PlayerId(player)},
              {"name", "P" + std::to_string(player)},
              {"recording", recording}}
      .dump();
}

struct Acknowledged {
  int player;
  int64_t score;
  int64_t id;
  std::string recording;
};

class BoardProgramTest : public ::testing::TestWithParam<std::string> {
 protected:
  void SetUp() override {
    replayer_ = scratch_.file("replay.sh");
    std::ofstream(replayer_) << "#!/bin/sh\n"
                                "s=$(sed -n 's/^expect record.HIGHSCORE == //p' \"$1\")\n"
                                "echo \"result ok score=$s frames=36 version=test\"\n";
    ::chmod(replayer_.c_str(), 0755);
    std::string why;
    url_ = freshDatabase(GetParam(), scratch_, &why);
    ASSERT_FALSE(url_.empty()) << why;
  }
  std::vector<std::string> Args() const {
    return {"--replayer",      replayer_, "--player-rate",  "1000000",
            "--player-burst",  "1000000", "--address-rate", "1000000",
            "--address-burst", "1000000", "--scratch",      scratch_.path()};
  }
  ScratchDir scratch_;
  std::string replayer_;
  std::string url_;
};

TEST_P(BoardProgramTest, EveryAcknowledgedRunIsThereAfterKillNineAndARestart) {
  auto server = std::make_unique<BoardProgram>(url_, Args());
  ASSERT_GT(server->port(), 0) << server->output();
  const int port = server->port();
  constexpr int kSubmissions = 500;
  std::atomic<int> next{0}, acknowledged{0};
  std::mutex mutex;
  std::vector<Acknowledged> acks;
  std::vector<std::thread> clients;
  for (int c = 0; c < 8; ++c) {
    clients.emplace_back([&] {
      httplib::Client client("127.0.0.1", port);
      client.set_connection_timeout(2, 0);
      for (int i; (i = next++) < kSubmissions;) {
        const int player = i % 23;
        const int64_t score = (i * 7919) % 1000;
        const std::string recording = Recording(score, "submission " + std::to_string(i));
        auto res = client.Post("/api/runs", Body(player, recording), "application/json");
        if (!res || res->status != 201) continue;
        const Json j = Json::parse(res->body);
        std::lock_guard<std::mutex> lock(mutex);
        acks.push_back({player, score, j["id"].get<int64_t>(), recording});
        ++acknowledged;
      }
    });
  }
  while (acknowledged < kSubmissions / 2 && next < kSubmissions) std::this_thread::yield();
  server->killHard();
  for (auto& t : clients) t.join();
  ASSERT_GT(acks.size(), 0u);

  BoardProgram restarted(url_, Args());
  ASSERT_GT(restarted.port(), 0) << restarted.output();
  httplib::Client client("127.0.0.1", restarted.port());
  std::map<int, int64_t> bestAcknowledged;
  for (const Acknowledged& a : acks) {
    auto run = client.Get("/api/runs/" + std::to_string(a.id));
    ASSERT_TRUE(run);
    ASSERT_EQ(run->status, 200) << "acknowledged run " << a.id << " is gone";
    EXPECT_EQ(run->body, a.recording) << a.id;
    bestAcknowledged[a.player] = std::max(bestAcknowledged[a.player], a.score);
  }
  for (const auto& [player, score] : bestAcknowledged) {
    auto res = client.Get("/api/players/" + PlayerId(player));
    ASSERT_TRUE(res);
    ASSERT_EQ(res->status, 200) << res->body;
    const Json p = Json::parse(res->body);
    // A run stored in the instant before the kill, unacknowledged, may stand higher.
    EXPECT_GE(p["best"].get<int64_t>(), score) << player;
    auto best = client.Get("/api/runs/" + std::to_string(p["run"].get<int64_t>()));
    ASSERT_TRUE(best);
    EXPECT_EQ(best->get_header_value("X-Tidelark-Score"), std::to_string(p["best"].get<int64_t>()));
  }
}

INSTANTIATE_TEST_SUITE_P(Databases, BoardProgramTest, ::testing::Values("sqlite", "postgres"),
                         [](const auto& info) { return info.param; });

// Two servers, one database: the same player and the very same recording reach both at once.
TEST(BoardTwinsTest, TwoServersOnOnePostgresStoreEachRunOnceAndAnswerTheSameBoard) {
  ScratchDir scratch;
  const std::string replayer = scratch.file("replay.sh");
  std::ofstream(replayer) << "#!/bin/sh\n"
                             "s=$(sed -n 's/^expect record.HIGHSCORE == //p' \"$1\")\n"
                             "echo \"result ok score=$s frames=36 version=test\"\n";
  ::chmod(replayer.c_str(), 0755);
  std::string why;
  const std::string url = freshDatabase("postgres", scratch, &why);
  ASSERT_FALSE(url.empty()) << why;
  const std::vector<std::string> args = {"--replayer",      replayer,  "--player-rate",  "1000000",
                                         "--player-burst",  "1000000", "--address-rate", "1000000",
                                         "--address-burst", "1000000"};
  BoardProgram a(url, args), b(url, args);
  ASSERT_GT(a.port(), 0) << a.output();
  ASSERT_GT(b.port(), 0) << b.output();

  std::mutex mutex;
  std::map<std::string, std::set<int64_t>> idsOfRecording;
  std::map<int, int64_t> best;
  std::vector<std::thread> clients;
  for (int c = 0; c < 8; ++c) {
    clients.emplace_back([&, c] {
      httplib::Client client("127.0.0.1", c % 2 ? a.port() : b.port());
      for (int i = 0; i < 40; ++i) {
        // Pairs of clients send the same runs in the same order, one to each server.
        const int n = (c / 2) * 1000 + i;
        const int player = n % 7;
        const int64_t score = (n * 7919) % 2000;
        const std::string recording = Recording(score, "run " + std::to_string(n));
        auto res = client.Post("/api/runs", Body(player, recording), "application/json");
        ASSERT_TRUE(res);
        ASSERT_TRUE(res->status == 201 || res->status == 200) << res->status << res->body;
        std::lock_guard<std::mutex> lock(mutex);
        idsOfRecording[recording].insert(Json::parse(res->body)["id"].get<int64_t>());
        best[player] = std::max(best[player], score);
      }
    });
  }
  for (auto& t : clients) t.join();
  for (const auto& [recording, ids] : idsOfRecording)
    EXPECT_EQ(ids.size(), 1u) << "one recording stored as several runs: " << recording;

  httplib::Client ca("127.0.0.1", a.port()), cb("127.0.0.1", b.port());
  auto boardA = ca.Get("/api/board?limit=100"), boardB = cb.Get("/api/board?limit=100");
  ASSERT_TRUE(boardA && boardB);
  EXPECT_EQ(boardA->body, boardB->body);
  const Json board = Json::parse(boardA->body);
  EXPECT_EQ(board["players"], int64_t(best.size())) << "a player counted twice";
  ASSERT_EQ(board["top"].size(), best.size());
  int64_t runs = 0;
  for (const auto& [player, score] : best) {
    const Json p = Json::parse(ca.Get("/api/players/" + PlayerId(player))->body);
    EXPECT_EQ(p["best"], score) << player;
    runs += p["runs"].get<int64_t>();
  }
  EXPECT_EQ(runs, int64_t(idsOfRecording.size()));
}

// A server killed with -9 in the middle of a replay cannot remove the replay's folder; the next
// server to start beside it does, before it takes a run.
TEST(BoardScratchTest, AServerKilledMidReplayLeavesNothingOnceTheNextStarts) {
  namespace fs = std::filesystem;
  ScratchDir scratch;
  const std::string tmp = scratch.file("tmp");
  fs::create_directories(tmp);
  // A replay that runs until its folder is gone, as a real one would fail once it is.
  const std::string replayer = scratch.file("replay.sh");
  std::ofstream(replayer) << "#!/bin/sh\ntouch \"$TMPDIR/started\"\n"
                             "while [ -d \"$PWD\" ]; do sleep 0.05; done\n";
  ::chmod(replayer.c_str(), 0755);
  std::string why;
  const std::string url = freshDatabase("sqlite", scratch, &why);
  ASSERT_FALSE(url.empty()) << why;
  const std::vector<std::string> args = {"--replayer", replayer, "--scratch", tmp};

  const auto replaysStarted = [&] {
    std::vector<fs::path> found;
    for (const auto& root : fs::directory_iterator(tmp))
      if (root.is_directory())
        for (const auto& replay : fs::directory_iterator(root.path()))
          if (fs::exists(replay.path() / "started")) found.push_back(replay.path());
    return found;
  };
  auto server = std::make_unique<BoardProgram>(url, args);
  ASSERT_GT(server->port(), 0) << server->output();
  std::thread client([port = server->port()] {
    httplib::Client c("127.0.0.1", port);
    c.set_read_timeout(600, 0);
    c.Post("/api/runs", Body(1, Recording(5, "killed")), "application/json");
  });
  while (replaysStarted().empty()) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  server->killHard();
  client.join();
  const std::vector<fs::path> orphans = replaysStarted();
  ASSERT_EQ(orphans.size(), 1u) << "the killed server's replay folder is there to be found";

  BoardProgram next(url, args);
  ASSERT_GT(next.port(), 0) << next.output();
  EXPECT_FALSE(fs::exists(orphans[0].parent_path())) << orphans[0];
  std::vector<std::string> left;
  for (const auto& e : fs::recursive_directory_iterator(tmp))
    left.push_back(fs::relative(e.path(), tmp).filename().string());
  ASSERT_EQ(left.size(), 2u) << "only the running server's folder and its lock";
  EXPECT_EQ(left[1], "lock");
}

}  // namespace
}  // namespace tl::test
