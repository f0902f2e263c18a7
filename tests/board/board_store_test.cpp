// The board's storage, the same on SQLite and on PostgreSQL: places, ties, neighbours, a
// player's best, runs sent twice, achievements, schema steps, and writers at once.
#include "board/board_store.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <thread>

#include "board/schema_migrations.h"
#include "board/sql_connection.h"
#include "tests/board/store_backends.h"

namespace tl::test {
namespace {

using board::BoardEntry;
using board::BoardStore;
using board::NewRun;

std::string PlayerId(int n) {
  char id[40];
  std::snprintf(id, sizeof id, "%032x", n + 1);
  return id;
}

NewRun MakeRun(int player, int64_t score, const std::string& recording = "") {
  NewRun r;
  r.player = PlayerId(player);
  r.name = "P" + std::to_string(player);
  r.recording =
      recording.empty() ? "run of " + r.name + " scoring " + std::to_string(score) : recording;
  r.digest = board::sha256Hex(r.recording);
  r.version = "test";
  r.score = score;
  r.frames = score * 31;
  r.createdAt = 1798000000;
  return r;
}

class BoardStoreTest : public ::testing::TestWithParam<std::string> {
 protected:
  void SetUp() override {
    std::string why;
    url_ = freshDatabase(GetParam(), scratch_, &why);
    ASSERT_FALSE(url_.empty()) << why;
    store_ = board::openBoardStore(url_);
  }
  ScratchDir scratch_;
  std::string url_;
  std::unique_ptr<BoardStore> store_;
};

std::string Shown(const std::vector<BoardEntry>& entries) {
  std::string out;
  for (const BoardEntry& e : entries)
    out += std::to_string(e.rank) + "." + e.name + "=" + std::to_string(e.score) + " ";
  return out;
}

// The board as a sort of every player's best would give it: score down, then the run that set
// it, earliest first.
struct Expected {
  std::string name;
  int64_t score, run;
};

TEST_P(BoardStoreTest, PlacesAndNeighboursMatchASortOfEveryPlayersBest) {
  std::mt19937 random(7);
  std::map<int, Expected> best;
  // Few distinct scores, so ties are common, spread so that some share a bucket of the rank
  // index and some do not (255, 256 and 257 among them); each player sends several runs.
  const std::vector<int64_t> scores = {0, 10, 70, 255, 256, 257, 300, 511, 512, 900, 1300, 4000};
  for (int i = 0; i < 120; ++i) {
    const int player = int(random() % 25);
    const int64_t score = scores[random() % scores.size()];
    const auto added = store_->addRun(MakeRun(player, score, "run " + std::to_string(i)));
    auto it = best.find(player);
    if (it == best.end() || score > it->second.score)
      best[player] = Expected{"P" + std::to_string(player), score, added.id};
  }
  std::vector<Expected> order;
  for (const auto& [p, e] : best) order.push_back(e);
  std::sort(order.begin(), order.end(), [](const Expected& a, const Expected& b) {
    return a.score != b.score ? a.score > b.score : a.run < b.run;
  });
  std::string expected;
  for (size_t i = 0; i < order.size(); ++i)
    expected +=
        std::to_string(i + 1) + "." + order[i].name + "=" + std::to_string(order[i].score) + " ";
  EXPECT_EQ(Shown(store_->top(100)), expected);
  EXPECT_EQ(store_->playerCount(), int64_t(order.size()));

  for (const auto& [p, e] : best) {
    const size_t at = size_t(std::find_if(order.begin(), order.end(),
                                          [&](const Expected& o) { return o.name == e.name; }) -
                             order.begin());
    std::string around;
    for (size_t i = at >= 3 ? at - 3 : 0; i < std::min(order.size(), at + 4); ++i)
      around +=
          std::to_string(i + 1) + "." + order[i].name + "=" + std::to_string(order[i].score) + " ";
    EXPECT_EQ(Shown(store_->around(PlayerId(p), 3)), around) << e.name;
    const auto info = store_->player(PlayerId(p));
    ASSERT_TRUE(info);
    EXPECT_EQ(info->rank, int64_t(at + 1)) << e.name;
    EXPECT_EQ(info->best, e.score) << e.name;
    EXPECT_EQ(info->bestRun, e.run) << e.name;
    // The public tag finds the same player; the board never shows the id itself.
    EXPECT_EQ(Shown(store_->around(info->tag, 3)), around) << e.name;
    EXPECT_NE(info->tag, PlayerId(p));
  }
  EXPECT_TRUE(store_->around(PlayerId(99), 3).empty());
  EXPECT_FALSE(store_->player(PlayerId(99)));
}

TEST_P(BoardStoreTest, APlayersBestCountsOnceRisesOnlyAndTheLatestNameShows) {
  const auto first = store_->addRun(MakeRun(1, 300));
  store_->addRun(MakeRun(2, 200));
  NewRun lower = MakeRun(1, 100);
  lower.name = "Renamed";
  const auto second = store_->addRun(lower);
  EXPECT_EQ(second.rank, 1) << "a lower run keeps the player's place";
  EXPECT_EQ(Shown(store_->top(10)), "1.Renamed=300 2.P2=200 ");
  EXPECT_EQ(store_->player(PlayerId(1))->bestRun, first.id);
  EXPECT_EQ(store_->player(PlayerId(1))->runs, 2);
  EXPECT_EQ(store_->addRun(MakeRun(2, 300)).rank, 2)
      << "an equal score ranks after the earlier one";
  EXPECT_EQ(store_->addRun(MakeRun(2, 301)).rank, 1);
  EXPECT_EQ(Shown(store_->top(10)), "1.P2=301 2.Renamed=300 ");
  EXPECT_EQ(store_->playerCount(), 2);
}

TEST_P(BoardStoreTest, ARunSentTwiceIsStoredOnceAndAnsweredAlike) {
  const auto first = store_->addRun(MakeRun(1, 250, "the same bytes"));
  EXPECT_FALSE(first.duplicate);
  const auto again = store_->addRun(MakeRun(1, 250, "the same bytes"));
  EXPECT_TRUE(again.duplicate);
  EXPECT_EQ(again.id, first.id);
  EXPECT_EQ(again.rank, first.rank);
  EXPECT_EQ(store_->player(PlayerId(1))->runs, 1);
  const auto found = store_->findRun(PlayerId(1), board::sha256Hex("the same bytes"));
  ASSERT_TRUE(found);
  EXPECT_EQ(found->id, first.id);
  EXPECT_FALSE(store_->findRun(PlayerId(2), board::sha256Hex("the same bytes")))
      << "another player's identical recording is another run";
  const auto stored = store_->run(first.id);
  ASSERT_TRUE(stored);
  EXPECT_EQ(stored->recording, "the same bytes");
  EXPECT_EQ(stored->score, 250);
  EXPECT_FALSE(store_->run(first.id + 1000));
}

TEST_P(BoardStoreTest, AchievementsOnlyGrowWhateverOrderRunsArriveIn) {
  NewRun later = MakeRun(1, 700);
  later.achievements = {{"ACHIEVEMENT600HIGHSCORE", 1}, {"ACHIEVEMENTBUY50ITEMS", 12}};
  store_->addRun(later);
  NewRun earlier = MakeRun(1, 400);
  earlier.achievements = {
      {"ACHIEVEMENT600HIGHSCORE", 0}, {"ACHIEVEMENTBUY50ITEMS", 5}, {"ACHIEVEMENT900SHELLS", 1}};
  store_->addRun(earlier);
  const std::map<std::string, int64_t> expected = {
      {"ACHIEVEMENT600HIGHSCORE", 1}, {"ACHIEVEMENTBUY50ITEMS", 12}, {"ACHIEVEMENT900SHELLS", 1}};
  EXPECT_EQ(store_->player(PlayerId(1))->achievements, expected);
}

// Writers at once, the same player among them: every run stored once, every player counted
// once, each with the best of its runs.
TEST_P(BoardStoreTest, WritersAtOnceLeaveEveryPlayerCountedOnceWithTheBestOfItsRuns) {
  std::vector<std::thread> writers;
  for (int w = 0; w < 4; ++w) {
    writers.emplace_back([&, w] {
      for (int i = 0; i < 25; ++i)
        store_->addRun(MakeRun(i % 5, (i * 37 + w * 11) % 500,
                               "w" + std::to_string(w) + " i" + std::to_string(i)));
    });
  }
  for (auto& t : writers) t.join();
  std::map<int, int64_t> best;
  for (int w = 0; w < 4; ++w)
    for (int i = 0; i < 25; ++i)
      best[i % 5] = std::max(best[i % 5], int64_t((i * 37 + w * 11) % 500));
  EXPECT_EQ(store_->playerCount(), 5);
  int64_t runs = 0;
  for (const auto& [p, score] : best) {
    EXPECT_EQ(store_->player(PlayerId(p))->best, score) << p;
    runs += store_->player(PlayerId(p))->runs;
  }
  EXPECT_EQ(runs, 100);
  const auto top = store_->top(10);
  ASSERT_EQ(top.size(), 5u);
  for (size_t i = 1; i < top.size(); ++i) EXPECT_GE(top[i - 1].score, top[i].score);
}

// A database made by the first schema, with players on it, gets the rank index and keeps its
// places; one from a newer server is refused, not damaged.
TEST_P(BoardStoreTest, SchemaStepsUpgradeAnOldDatabaseAndRefuseANewerOne) {
  std::string why;
  const std::string url = freshDatabase(GetParam(), scratch_, &why);
  ASSERT_FALSE(url.empty()) << why;
  {
    auto db = GetParam() == "sqlite" ? board::openSqlite(url.substr(7)) : board::openPostgres(url);
    board::migrate(*db, 1);
    EXPECT_EQ(board::appliedSchemaVersion(*db), 1);
    for (int p = 0; p < 3; ++p)
      db->query(
          "INSERT INTO players (id, tag, name, best_score, best_run, runs, achievements)"
          " VALUES ($1, $2, $3, $4, $5, 1, '{}')",
          {PlayerId(p), board::playerTag(PlayerId(p)), "Old" + std::to_string(p),
           int64_t(100 * (p % 2 + 1)), int64_t(p + 1)});
  }
  auto store = board::openBoardStore(url);
  EXPECT_EQ(store->schemaVersion(), board::latestSchemaVersion());
  EXPECT_EQ(store->player(PlayerId(2))->rank, 3);
  EXPECT_EQ(store->addRun(MakeRun(7, 150)).rank, 2);
  EXPECT_EQ(Shown(store->top(10)), "1.Old1=200 2.P7=150 3.Old0=100 4.Old2=100 ");
  store.reset();
  board::openBoardStore(url).reset();  // opening again takes no step twice

  {
    auto db = GetParam() == "sqlite" ? board::openSqlite(url.substr(7)) : board::openPostgres(url);
    db->query("INSERT INTO schema_migrations (version, applied_at) VALUES (99, 0)");
  }
  try {
    board::openBoardStore(url);
    ADD_FAILURE() << "a database of schema 99 was opened";
  } catch (const board::StoreError& e) {
    EXPECT_NE(std::string(e.what()).find("newer"), std::string::npos) << e.what();
  }
}

INSTANTIATE_TEST_SUITE_P(Databases, BoardStoreTest, ::testing::Values("sqlite", "postgres"),
                         [](const auto& info) { return info.param; });

TEST(BoardUrlTest, OpeningRefusesOtherSchemesAndLogsHideThePassword) {
  EXPECT_THROW(board::openBoardStore("mysql://x/y"), board::StoreError);
  EXPECT_THROW(board::openBoardStore("sqlite:"), board::StoreError);
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"postgresql://board:s3cret@db.example:5432/board",
       "postgresql://board:***@db.example:5432/board"},
      {"postgresql://board@db/board?password=s3cret&sslmode=require",
       "postgresql://board@db/board?password=***&sslmode=require"},
      {"postgresql:///board?host=/run/pg", "postgresql:///board?host=/run/pg"},
      {"sqlite:board.db", "sqlite:board.db"},
  };
  for (const auto& [url, shown] : cases) EXPECT_EQ(board::redactedUrl(url), shown);
}

}  // namespace
}  // namespace tl::test
