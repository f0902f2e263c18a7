// The board's HTTP answers, served on a free port of the loopback with a stand-in replayer that
// accepts a recording with the score its final state claims, unless it holds "tampered".
#include "board/board_http.h"

#include <gtest/gtest.h>
#include <httplib.h>
#include <sys/stat.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <thread>

#include "board/server_log.h"
#include "tests/board/store_backends.h"

namespace tl::test {
namespace {

using Json = nlohmann::json;

// 32 lowercase hex digits, the form the board takes: the refusal cases below show a shorter id and
// an uppercase one turned away.
const char* kPlayer = "0123456789abcdef0123456789abcdef";

// The score is also the length of the last frames line, so recordings with different scores differ
// in their input too, not just in their checks. The extra text goes in before the dump and must
// end its own line. From 300 up the achievement check reads true.
std::string Recording(int score, const std::string& extra = "") {
  return "seed 1\nset COIN 10\ntouch down 1 1\nframes 31\ntouch up 1 1\nframes " +
         std::to_string(score) + "\n" + extra +
         "dump\nexpect record.HIGHSCORE == " + std::to_string(score) +
         "\nexpect record.ACHIEVEMENT300HIGHSCORE == " + (score >= 300 ? "true" : "false") + "\n";
}

std::string Body(const std::string& player, const std::string& name, const std::string& recording) {
  return Json{{"player", player}, {"name", name}, {"recording", recording}}.dump();
}

// SetUp prepares the configuration and the store but serves nothing. A test changes config_ or
// site_ first and then calls Start(), which hands them to the service and the HTTP layer. Members
// are declared in the order they depend on each other, so destruction runs from the client back to
// the scratch directory that holds the database and the script.
class BoardHttpTest : public ::testing::Test {
 protected:
  void SetUp() override {
    board::setServerLogQuiet(true);
    const std::string replayer = scratch_.file("replay.sh");
    // The script gets the recording's path as its first argument. With "tampered" in the file it
    // prints a refusal and exits 1; otherwise sed takes the score out of the HIGHSCORE check, so
    // Recording(633) yields "score=633".
    std::ofstream(replayer)
        << "#!/bin/sh\n"
           "grep -q tampered \"$1\" && { echo 'result refused reason=expect failed'; exit 1; }\n"
           "s=$(sed -n 's/^expect record.HIGHSCORE == //p' \"$1\")\n"
           "echo \"result ok score=$s frames=9 version=test\"\n";
    ::chmod(replayer.c_str(), 0755);
    config_.replayer = replayer;
    config_.scratch = scratch_.path();
    // Well under the 16384-byte body limit given to BoardHttp, so a recording can be too long
    // while its request body still gets through.
    config_.recording.maxBytes = 4096;
    std::string why;
    store_ = board::openBoardStore(freshDatabase("sqlite", scratch_, &why));
  }
  void Start() {
    // The service reads its time from now_, so a test moves the clock by adding to it instead of
    // sleeping.
    service_ = std::make_unique<board::BoardService>(*store_, config_, [this] { return now_; });
    http_ = std::make_unique<board::BoardHttp>(*service_, site_, 16384);
    // Port 0 lets the system pick a free one. Binding comes before the thread starts so that the
    // port is known when the client is made.
    port_ = http_->bind("127.0.0.1", 0);
    ASSERT_GT(port_, 0);
    thread_ = std::thread([this] { http_->listen(); });
    client_ = std::make_unique<httplib::Client>("127.0.0.1", port_);
  }
  // listen() holds the thread until stop(), so the stop must come before the join. Both checks
  // cover a test that never called Start() or failed inside it.
  void TearDown() override {
    if (http_) http_->stop();
    if (thread_.joinable()) thread_.join();
  }
  httplib::Result Post(const std::string& body) {
    return client_->Post("/api/runs", body, "application/json");
  }

  ScratchDir scratch_;
  board::BoardConfig config_;
  std::string site_;
  double now_ = 1000;
  std::unique_ptr<board::BoardStore> store_;
  std::unique_ptr<board::BoardService> service_;
  std::unique_ptr<board::BoardHttp> http_;
  std::thread thread_;
  int port_ = 0;
  std::unique_ptr<httplib::Client> client_;
};

// A stop that comes before the server serves, as a SIGTERM just after the start does, still ends
// it: once before listen() begins, then racing with its start (a lost stop hangs the join).
TEST_F(BoardHttpTest, AStopBeforeItServesStillEndsIt) {
  service_ = std::make_unique<board::BoardService>(*store_, config_, [this] { return now_; });
  {
    // Stop and listen run on the same thread here, so the order is certain: a forgotten stop would
    // leave listen() blocking the test.
    board::BoardHttp http(*service_, site_, 16384);
    ASSERT_GT(http.bind("127.0.0.1", 0), 0);
    http.stop();
    EXPECT_TRUE(http.listen());
  }
  // Nothing orders the two threads, so the rounds give stop() many chances to land at different
  // points of the server's start.
  for (int i = 0; i < 50; ++i) {
    board::BoardHttp http(*service_, site_, 16384);
    ASSERT_GT(http.bind("127.0.0.1", 0), 0);
    std::thread serving([&] { http.listen(); });
    http.stop();
    serving.join();
  }
}

TEST_F(BoardHttpTest, AReplayedRunIsRankedWithTheReplaysScoreAndASecondSendingFindsIt) {
  Start();
  auto first = Post(Body(kPlayer, "Fin", Recording(633)));
  ASSERT_TRUE(first);
  EXPECT_EQ(first->status, 201) << first->body;
  const Json a = Json::parse(first->body);
  EXPECT_EQ(a["score"], 633);
  EXPECT_EQ(a["rank"], 1);
  EXPECT_EQ(first->get_header_value("Access-Control-Allow-Origin"), "*");

  // The same player sends the same recording, so the answer is 200 with the first run's id instead
  // of 201 with a new one.
  auto again = Post(Body(kPlayer, "Fin", Recording(633)));
  ASSERT_TRUE(again);
  EXPECT_EQ(again->status, 200) << again->body;
  EXPECT_EQ(Json::parse(again->body)["id"], a["id"]);

  // 700 beats 633, which moves Fin down to the rank 2 that the checks below expect.
  auto other = Post(Body("fedcba9876543210fedcba9876543210", "Gil", Recording(700)));
  ASSERT_TRUE(other);
  EXPECT_EQ(Json::parse(other->body)["rank"], 1);

  // The limit cuts the top list to Gil alone, while the list around the asking player still holds
  // both lines.
  auto board = client_->Get(std::string("/api/board?limit=1&around=") + kPlayer);
  ASSERT_TRUE(board);
  ASSERT_EQ(board->status, 200) << board->body;
  const Json b = Json::parse(board->body);
  EXPECT_EQ(b["players"], 2);
  ASSERT_EQ(b["top"].size(), 1u);
  EXPECT_EQ(b["top"][0]["name"], "Gil");
  ASSERT_EQ(b["around"].size(), 2u);
  EXPECT_EQ(b["around"][1]["name"], "Fin");
  EXPECT_EQ(b["around"][1]["rank"], 2);
  EXPECT_EQ(b["me"], b["around"][1]) << "the answer names the asking player's line";
  EXPECT_EQ(board->body.find(kPlayer), std::string::npos) << "the board shows a player's id";

  auto me = client_->Get(std::string("/api/players/") + kPlayer);
  ASSERT_TRUE(me);
  ASSERT_EQ(me->status, 200) << me->body;
  const Json p = Json::parse(me->body);
  EXPECT_EQ(p["best"], 633);
  EXPECT_EQ(p["rank"], 2);
  EXPECT_EQ(p["achievements"]["ACHIEVEMENT300HIGHSCORE"], 1);
  // The player value in the answer works as an address of its own: looking it up gives the same
  // body as looking up the id.
  auto byTag = client_->Get("/api/players/" + p["player"].get<std::string>());
  ASSERT_TRUE(byTag);
  EXPECT_EQ(byTag->body, me->body);

  auto run = client_->Get("/api/runs/" + std::to_string(a["id"].get<int64_t>()));
  ASSERT_TRUE(run);
  EXPECT_EQ(run->status, 200);
  EXPECT_EQ(run->body, Recording(633));
  EXPECT_EQ(run->get_header_value("Content-Type"), "text/plain; charset=utf-8");
}

TEST_F(BoardHttpTest, EveryRefusalSaysWhyWithItsStatus) {
  Start();
  struct Case {
    const char* what;
    std::string body;
    int status;
    const char* reason;
  };
  // Two cases end in 413 for different reasons. The 5000 '#' characters pass the 4096-byte
  // recording limit but fit in the body limit, while 20000 spaces exceed 16384 bytes before any
  // JSON is read. The cases with 422 are well-formed requests whose recording is refused.
  const std::vector<Case> cases = {
      {"not JSON", "{\"player\":", 400, "not a JSON object"},
      {"a JSON list", "[1,2]", 400, "not a JSON object"},
      {"a short player id", Body("0123", "Fin", Recording(5)), 400, "player must be"},
      {"an uppercase player id", Body("0123456789ABCDEF0123456789ABCDEF", "Fin", Recording(5)), 400,
       "player must be"},
      {"no name", Body(kPlayer, "", Recording(5)), 400, "name must be"},
      {"a name of 17", Body(kPlayer, "abcdefghijklmnopq", Recording(5)), 400, "name must be"},
      {"markup in the name", Body(kPlayer, "<b>Fin</b>", Recording(5)), 400, "name must be"},
      {"a path in the name", Body(kPlayer, "../Fin", Recording(5)), 400, "name must be"},
      {"a space around the name", Body(kPlayer, " Fin", Recording(5)), 400, "name must be"},
      {"no recording", Body(kPlayer, "Fin", ""), 400, "recording is missing"},
      {"a recording over the limit",
       Body(kPlayer, "Fin", Recording(5, std::string(5000, '#') + "\n")), 413, "over 4096 bytes"},
      {"a body over the limit", std::string(20000, ' '), 413, "too large"},
      {"start coins past the cap", Body(kPlayer, "Fin", "set COIN 1000000000\n" + Recording(5)),
       422, "COIN 1000000000"},
      {"a recording cut short", Body(kPlayer, "Fin", "seed 1\nframes 40\n"), 422, "cut short"},
      {"a replay that fails its checks", Body(kPlayer, "Fin", Recording(5, "# tampered\n")), 422,
       "expect failed"},
  };
  for (const Case& c : cases) {
    auto res = Post(c.body);
    ASSERT_TRUE(res) << c.what;
    EXPECT_EQ(res->status, c.status) << c.what << ": " << res->body;
    // With exceptions off, a body that isn't JSON parses to a discarded value, so the check below
    // fails and prints the body instead of throwing.
    const Json j = Json::parse(res->body, nullptr, false);
    ASSERT_TRUE(j.is_object()) << c.what << ": " << res->body;
    EXPECT_NE(j.value("reason", "").find(c.reason), std::string::npos)
        << c.what << ": " << res->body;
  }
  auto board = client_->Get("/api/board");
  ASSERT_TRUE(board);
  EXPECT_EQ(Json::parse(board->body)["players"], 0) << "a refused run reached the board";
}

TEST_F(BoardHttpTest, ReadsRefuseBadValuesAndAnswerMissingOnesWith404) {
  Start();
  struct Case {
    std::string path;
    int status;
  };
  // Limits run from 1 to 100. A malformed id gets 400 and a well-formed one that matches nothing
  // gets 404, but a board asked for around an unknown player still answers 200. The twenty-digit
  // run id is too large for 64 bits.
  const std::vector<Case> cases = {
      {"/api/board?limit=0", 400},
      {"/api/board?limit=101", 400},
      {"/api/board?limit=ten", 400},
      {"/api/board?limit=100", 200},
      {"/api/board?around=x'--", 400},
      {std::string("/api/board?around=") + kPlayer, 200},
      {"/api/players/nobody", 400},
      {std::string("/api/players/") + kPlayer, 404},
      {"/api/runs/abc", 400},
      {"/api/runs/-1", 400},
      {"/api/runs/99999999999999999999", 400},
      {"/api/runs/7", 404},
      {"/api/elsewhere", 404},
  };
  for (const Case& c : cases) {
    auto res = client_->Get(c.path);
    ASSERT_TRUE(res) << c.path;
    EXPECT_EQ(res->status, c.status) << c.path << ": " << res->body;
    EXPECT_TRUE(Json::parse(res->body, nullptr, false).is_object()) << c.path << ": " << res->body;
  }
  // Browsers send this OPTIONS request before a cross-origin POST of JSON, and go on only if the
  // answer allows it.
  auto preflight = client_->Options("/api/runs");
  ASSERT_TRUE(preflight);
  EXPECT_EQ(preflight->status, 204);
  EXPECT_NE(preflight->get_header_value("Access-Control-Allow-Methods").find("POST"),
            std::string::npos);
}

TEST_F(BoardHttpTest, RateLimitsHoldPerAddressAndPerPlayerAndRefillWithTime) {
  // Set before Start(), which builds the service from this configuration.
  config_.addressBurst = 3;
  config_.addressPerMinute = 6;  // one every 10 s
  config_.playerBurst = 2;
  config_.playerPerMinute = 1;
  Start();
  std::vector<int> statuses;
  for (int i = 0; i < 3; ++i)
    statuses.push_back(Post(Body(kPlayer, "Fin", Recording(10 + i)))->status);
  EXPECT_EQ(statuses, (std::vector<int>{201, 201, 429})) << "the player's burst is 2";
  // Gil's own bucket is untouched, so this refusal comes from the address: the three posts above
  // used up its burst, the refused one included.
  auto limited = Post(Body("fedcba9876543210fedcba9876543210", "Gil", Recording(5)));
  EXPECT_EQ(limited->status, 429) << "the address's burst of 3 is spent";
  EXPECT_EQ(limited->get_header_value("Retry-After"), "10");
  // Six a minute is one every 10 s, so the address has exactly one post to spend again.
  now_ += 10;
  EXPECT_EQ(Post(Body("fedcba9876543210fedcba9876543210", "Gil", Recording(5)))->status, 201);
  // The address has another post by now, but Fin's bucket has gained only 20/60 of one since it
  // was emptied. A further 60 s takes it past one.
  now_ += 10;
  EXPECT_EQ(Post(Body(kPlayer, "Fin", Recording(20)))->status, 429)
      << "the player's bucket refills at one a minute";
  now_ += 60;
  EXPECT_EQ(Post(Body(kPlayer, "Fin", Recording(20)))->status, 201);
}

TEST_F(BoardHttpTest, ServesTheGamesSiteBesideTheApi) {
  std::filesystem::create_directories(scratch_.file("site"));
  std::ofstream(scratch_.file("site/index.html")) << "<title>Tidelark</title>";
  // Must be set before Start(), which passes it to BoardHttp.
  site_ = scratch_.file("site");
  Start();
  auto page = client_->Get("/");
  ASSERT_TRUE(page);
  EXPECT_EQ(page->status, 200);
  EXPECT_EQ(page->body, "<title>Tidelark</title>");
  auto head = client_->Head("/index.html");
  ASSERT_TRUE(head);
  EXPECT_EQ(head->get_header_value("X-Tidelark-Board"), "1") << "the page cannot tell its board";
  auto board = client_->Get("/api/board");
  ASSERT_TRUE(board);
  EXPECT_EQ(board->status, 200);
  auto outside = client_->Get("/../replay.sh");
  ASSERT_TRUE(outside);
  EXPECT_NE(outside->status, 200) << "a path climbed out of the site";
}

}  // namespace
}  // namespace tl::test
