// The game's side of the board: the player's id and name beside the save, runs that wait in a
// folder there until the board takes or refuses them, retries that back off, and the board's
// answer as the ranking panel reads it. The transport is a stand-in the test answers by hand.
#include "session/board_client.h"

#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "engine/core/file_io.h"
#include "tests/harness/scratch_dir.h"

namespace tl::test {
namespace {

using session::BoardClient;
using session::BoardTransport;

// Keeps every request with its callback and answers none by itself. The test picks a request by
// its index in sent, queues a response, and the callback runs only in poll(), which the client's
// tick() reaches; so each test decides in which tick an answer arrives. Status 0 stands for no
// answer.
class HandTransport : public BoardTransport {
 public:
  struct Sent {
    std::string method, path, body;
    Done done;
  };
  void request(const std::string& method, const std::string& path, const std::string& body,
               Done done) override {
    sent.push_back({method, path, body, std::move(done)});
  }
  void poll() override {
    for (auto& [index, response] : answers) sent[index].done(response);
    answers.clear();
  }
  /// The answer to request i, delivered at the next poll.
  void answer(size_t i, int status, const std::string& body = "{}") {
    answers.push_back({i, {status, body}});
  }
  std::vector<Sent> sent;
  std::vector<std::pair<size_t, Response>> answers;
};

// The names of the queued run files, empty when the folder was never made. A directory is listed
// in no set order, so they are sorted; the numbers are padded with zeros, so name order is also
// the order in which the runs were submitted.
std::vector<std::string> Waiting(const std::string& dir) {
  std::vector<std::string> names;
  const std::string folder = dir + "/" + BoardClient::kQueueFolder;
  if (!std::filesystem::exists(folder)) return names;
  for (const auto& e : std::filesystem::directory_iterator(folder))
    names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

TEST(BoardClientTest, ThePlayerKeepsOneIdAndTheNameTheyChoseBesideTheSave) {
  ScratchDir dir;
  std::string id;
  {
    BoardClient client(dir.path(), nullptr);
    id = client.playerId();
    EXPECT_EQ(id.size(), 32u);
    EXPECT_TRUE(BoardClient::validName(client.name())) << client.name();
    EXPECT_TRUE(client.setName("Gill-9"));
    // A refused name must not touch the one already chosen: "Gill-9" is still there after all of
    // these, as the second client shows. The long one has 17 letters, and the others fail on a
    // space at either end, markup, a slash or a line break.
    for (const char* bad : {"", " Gil", "Gil ", "abcdefghijklmnopq", "<b>", "a/b", "Gil\n"})
      EXPECT_FALSE(client.setName(bad)) << bad;
  }
  BoardClient again(dir.path(), nullptr);
  EXPECT_EQ(again.playerId(), id);
  EXPECT_EQ(again.name(), "Gill-9");
  EXPECT_NE(BoardClient(ScratchDir().path(), nullptr).playerId(), id) << "ids are random";
  // The stream is a temporary, closed at the end of this statement, so the damaged file is
  // complete on disk before the next client reads it. Neither value may be taken over: the client
  // has to make a new id and a valid name.
  std::ofstream(dir.file(BoardClient::kIdentityFile)) << "player=NOT-AN-ID\nname=<b>\n";
  BoardClient mended(dir.path(), nullptr);
  EXPECT_EQ(mended.playerId().size(), 32u);
  EXPECT_NE(mended.playerId(), "NOT-AN-ID");
  EXPECT_TRUE(BoardClient::validName(mended.name()));
}

TEST(BoardClientTest, ARunWaitsBesideTheSaveUntilTheBoardTakesItEvenAcrossARestart) {
  ScratchDir dir;
  HandTransport offline;
  {
    BoardClient client(dir.path(), &offline);
    // The run is on disk as soon as submit() returns, before any tick, so a game that ends right
    // here loses nothing.
    client.submit("recording one");
    EXPECT_EQ(Waiting(dir.path()), std::vector<std::string>{"run-00000001.txt"});
    client.tick(0);
    ASSERT_EQ(offline.sent.size(), 1u);
    offline.answer(0, 0);  // no answer at all
    client.tick(0.1);
    EXPECT_FALSE(client.status().online);
    EXPECT_EQ(client.status().waiting, 1u);
  }
  // The restart: a new client on the same folder, with a transport whose request indexes begin at
  // 0 again. It finds run 1 on disk, so the recording submitted next becomes run 2 and waits
  // behind it.
  HandTransport board;
  BoardClient client(dir.path(), &board);
  client.submit("recording two");
  client.tick(0);
  ASSERT_EQ(board.sent.size(), 1u);
  EXPECT_EQ(board.sent[0].method, "POST");
  EXPECT_EQ(board.sent[0].path, "/api/runs");
  const auto body = nlohmann::json::parse(board.sent[0].body);
  EXPECT_EQ(body["recording"], "recording one") << "the oldest run goes first";
  EXPECT_EQ(body["player"], client.playerId());
  EXPECT_EQ(body["name"], client.name());
  client.tick(0.1);
  EXPECT_EQ(board.sent.size(), 1u) << "one run at a time";
  // The rank in this answer becomes the player's place at once, before the refreshed board has
  // been answered, and only now does the first run's file go.
  board.answer(0, 201, R"({"id":4,"score":633,"rank":2})");
  client.tick(0.2);
  EXPECT_TRUE(client.status().online);
  EXPECT_EQ(client.status().place, 2);
  EXPECT_EQ(Waiting(dir.path()), std::vector<std::string>{"run-00000002.txt"});
  // The next run, and a refresh of the board after the accepted one.
  ASSERT_EQ(board.sent.size(), 3u);
  EXPECT_EQ(board.sent[1].method, "GET");
  EXPECT_EQ(nlohmann::json::parse(board.sent[2].body)["recording"], "recording two");
}

TEST(BoardClientTest, RetriesBackOffWhileARefusedRunIsDroppedWithItsReason) {
  ScratchDir dir;
  HandTransport board;
  BoardClient client(dir.path(), &board);
  client.submit("a run");
  double now = 0;
  client.tick(now);
  // 503, no answer, 429: each waits twice as long as the one before, up to five minutes.
  std::vector<double> waits;
  // Each round answers the latest request, lets a tick take the answer in, then steps the clock by
  // one second until the run is sent again. The first answer comes at 0 and the retry at 2, the
  // second answer at 2 and the retry at 6. Doubling 256 would give 512, which the cap holds at
  // 300.
  for (int status : {503, 0, 429, 503, 503, 503, 503, 503, 503, 503}) {
    board.answer(board.sent.size() - 1, status);
    client.tick(now);
    const size_t sent = board.sent.size();
    double waited = 0;
    while (board.sent.size() == sent) {
      waited += 1;
      client.tick(now + waited);
    }
    // The next answer arrives at the very time of this retry, so every wait is measured from its
    // own failure.
    now += waited;
    waits.push_back(waited);
  }
  EXPECT_EQ(waits, (std::vector<double>{2, 4, 8, 16, 32, 64, 128, 256, 300, 300}));
  EXPECT_EQ(client.status().waiting, 1u);

  // Unlike the statuses above, 422 is final: sending the same recording again would not change it,
  // so the run leaves the queue and its file is deleted.
  board.answer(board.sent.size() - 1, 422, R"({"error":"refused","reason":"cut short"})");
  client.tick(now);
  EXPECT_EQ(client.status().waiting, 0u);
  EXPECT_EQ(client.status().lastRefusal, "cut short");
  EXPECT_TRUE(Waiting(dir.path()).empty());
  client.submit("the next run");
  // The clock has not moved since the refusal, so the request can go out only if no wait is left
  // over from the failures before it.
  client.tick(now);
  EXPECT_EQ(nlohmann::json::parse(board.sent.back().body)["recording"], "the next run")
      << "a refusal resets the backoff";
}

TEST(BoardClientTest, WithoutABoardRunsWaitAndNothingIsSent) {
  ScratchDir dir;
  BoardClient client(dir.path(), nullptr);
  client.submit("a run");
  // With no transport, both refresh() and tick() have to do nothing rather than reach through the
  // null pointer.
  client.refresh();
  client.tick(100);
  EXPECT_FALSE(client.hasBoard());
  EXPECT_FALSE(client.status().online);
  EXPECT_EQ(Waiting(dir.path()).size(), 1u) << "a later session with a board sends it";
}

TEST(BoardClientTest, AFullQueueKeepsTheNewestRuns) {
  ScratchDir dir;
  BoardClient client(dir.path(), nullptr);
  // Three more than fit, so runs 1 to 3 are dropped, the oldest first, and 4 to 19 stay: 16 files.
  for (int i = 1; i <= int(BoardClient::kMaxWaiting) + 3; ++i)
    client.submit("run " + std::to_string(i));
  const auto names = Waiting(dir.path());
  ASSERT_EQ(names.size(), BoardClient::kMaxWaiting);
  EXPECT_EQ(names.front(), "run-00000004.txt");
  // A client started on a full queue goes on counting from the files it finds. Its run becomes
  // number 20 and pushes out number 4, leaving 5 to 20; starting again at 1 would put the newest
  // run at the front, where the oldest is dropped.
  BoardClient again(dir.path(), nullptr);
  again.submit("one more");
  EXPECT_EQ(Waiting(dir.path()).front(), "run-00000005.txt");
  EXPECT_EQ(Waiting(dir.path()).back(), "run-00000020.txt");
}

// The save folder refuses the queue: the run waits in memory and still goes out.
class NoWritesFileIO : public engine::ForwardingFileIO {
 public:
  // Both ways of opening a file for writing report failure, so the queue cannot reach the disk by
  // either.
  int openForWrite(const std::string&) override { return -1; }
  int createExclusive(const std::string&) override { return -1; }
};

TEST(BoardClientTest, AQueueThatCannotBeWrittenWaitsInMemory) {
  ScratchDir dir;
  HandTransport board;
  BoardClient client(dir.path(), &board);
  NoWritesFileIO failing;
  engine::setFileIO(&failing);
  client.submit("kept in memory");
  engine::setFileIO(nullptr);
  EXPECT_TRUE(Waiting(dir.path()).empty());
  client.tick(0);
  ASSERT_EQ(board.sent.size(), 1u);
  EXPECT_EQ(nlohmann::json::parse(board.sent[0].body)["recording"], "kept in memory");
  board.answer(0, 201, R"({"id":1,"score":5,"rank":1})");
  client.tick(1);
  EXPECT_EQ(client.status().waiting, 0u);
}

TEST(BoardClientTest, TheBoardsAnswerBecomesThePanelsLines) {
  HandTransport board;
  BoardClient client("", &board);
  client.refresh();
  ASSERT_EQ(board.sent.size(), 1u);
  EXPECT_EQ(board.sent[0].path, "/api/board?limit=10&around=" + client.playerId());
  // The client's own id has 32 characters and so is never "bbbb": the second line counts as the
  // player's because of what "me" says, not by comparing it with the local id. Place and best come
  // from "me" too.
  board.answer(0, 200, R"({"players": 3,
    "top": [{"rank":1,"player":"aaaa","name":"Gil","score":900,"run":3},
            {"rank":2,"player":"bbbb","name":"Me","score":633,"run":1}],
    "around": [], "me": {"rank":2,"player":"bbbb","name":"Me","score":633,"run":1}})");
  client.tick(0);
  const auto& s = client.status();
  EXPECT_TRUE(s.online);
  EXPECT_EQ(s.players, 3);
  EXPECT_EQ(s.place, 2);
  EXPECT_EQ(s.best, 633);
  ASSERT_EQ(s.top.size(), 2u);
  EXPECT_EQ(s.top[0].name, "Gil");
  EXPECT_FALSE(s.top[0].mine);
  EXPECT_TRUE(s.top[1].mine);

  // A 200 alone proves nothing, as a proxy or login page may send one too. The body has to parse
  // as the board's answer before it replaces the lines shown.
  client.refresh();
  board.answer(1, 200, "<html>not the board</html>");
  client.tick(1);
  EXPECT_EQ(client.status().top.size(), 2u) << "a page that is not the board changes nothing";
  client.refresh();
  board.answer(2, 0);
  client.tick(2);
  EXPECT_FALSE(client.status().online);
}

}  // namespace
}  // namespace tl::test
