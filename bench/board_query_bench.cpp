// GET /api/board on a board of 1,000,000 stored runs (one player each), on SQLite and on a
// PostgreSQL server started in a scratch folder: the top 10 and a player's neighbours, through
// the service and over HTTP on the loopback. The rows are generated inside the database.
#include <benchmark/benchmark.h>
#include <httplib.h>

#include <cstdio>
#include <memory>
#include <thread>

#include "board/board_http.h"
#include "board/schema_migrations.h"
#include "board/server_log.h"
#include "board/sql_connection.h"
#include "tests/board/postgres_server.h"

namespace {

using namespace tl::board;

constexpr int64_t kRuns = 1000000;

// Players 1..N, each with one run; scores spread over 0..29,999 so ties are common.
void fill(SqlConnection& db) {
  const bool pg = db.dialect() == SqlDialect::Postgres;
  // The bigint cast matters for i * 7919, which reaches 7.9 billion and would not fit 32 bits.
  const std::string series = pg ? "SELECT i::bigint AS i FROM generate_series(1, $1) AS i"
                                : "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n "
                                  "WHERE i < $1) SELECT i FROM n";
  // Zero-padded hex makes a unique id for each i: 500001 becomes 7a121 behind 27 zeros.
  // middlePlayer() builds its id the same way, so the two must stay alike.
  const std::string hex32 = pg ? "lpad(to_hex(i), 32, '0')" : "printf('%032x', i)";
  const std::string hex16 = pg ? "lpad(to_hex(i), 16, '0')" : "printf('%016x', i)";
  // One transaction around all the inserts avoids a commit for each statement.
  db.beginWrite();
  db.query(
      "INSERT INTO runs (id, player, digest, score, frames, version, recording, created_at) "
      "SELECT i, " +
          hex32 + ", " + hex32 +
          ", (i * 7919) % 30000, 36000, 'bench',"
          " 'seed 1', 1798000000 FROM (" +
          series + ") AS s",
      {kRuns});
  db.query(
      "INSERT INTO players (id, tag, name, best_score, best_run, runs, achievements) "
      "SELECT " +
          hex32 + ", " + hex16 + ", 'P' || i, (i * 7919) % 30000, i, 1, '{}' FROM (" + series +
          ") AS s",
      {kRuns});
  // Counts the players just inserted, so it has to follow them. As 7919 shares no factor with
  // 30000, every score occurs, with 33 or 34 players on each.
  db.query(
      "INSERT INTO score_counts (score, players) SELECT best_score, COUNT(*) FROM players"
      " GROUP BY best_score");
  db.query("COMMIT");
  if (pg) {
    // Inserting explicit ids does not advance the sequence; without this the next generated id
    // would collide with a stored run.
    db.query("SELECT setval('runs_id_seq', $1)", {kRuns});
    // Gives the query planner statistics for the freshly filled tables, so the timings do not rest
    // on default guesses.
    db.query("ANALYZE");
  } else {
    db.query("ANALYZE");
  }
}

// The service refers to the store and the HTTP server to the service, so they are declared in that
// order and destroyed in reverse.
struct Board {
  std::string url;
  std::unique_ptr<BoardStore> store;
  std::unique_ptr<BoardService> service;
  std::unique_ptr<BoardHttp> http;
  std::thread thread;
  int port = 0;
  // listen() runs in the thread until stop() is called; joining comes next, because destroying a
  // joinable std::thread ends the process.
  ~Board() {
    if (http) http->stop();
    if (thread.joinable()) thread.join();
  }
};

tl::test::ScratchDir& scratch() {
  static tl::test::ScratchDir dir;
  return dir;
}

// Builds a board the first time its kind is asked for and returns the same one afterwards, so the
// service and HTTP benchmarks share one costly fill. Any kind other than "sqlite" means
// PostgreSQL.
Board& board(const std::string& kind) {
  static std::map<std::string, std::unique_ptr<Board>> boards;
  static std::unique_ptr<tl::test::PostgresServer> pg;
  auto& b = boards[kind];
  if (b) return *b;
  b = std::make_unique<Board>();
  if (kind == "sqlite") {
    b->url = "sqlite:" + scratch().file("bench.db");
    // Drops the 7 characters of "sqlite:" to leave the path. This connection closes at the end of
    // the block, before the store opens its own.
    auto db = openSqlite(b->url.substr(7));
    migrate(*db);
    fill(*db);
  } else {
    pg = std::make_unique<tl::test::PostgresServer>();
    b->url = pg->createDatabase();
    if (b->url.empty()) throw std::runtime_error(pg->error());
    auto db = openPostgres(b->url);
    migrate(*db);
    fill(*db);
  }
  b->store = openBoardStore(b->url);
  BoardConfig config;
  b->service = std::make_unique<BoardService>(*b->store, config);
  b->http = std::make_unique<BoardHttp>(*b->service, "", 1 << 20);
  // Port 0 lets the system pick a free one. Binding before the thread starts means the port is
  // known when a client connects.
  b->port = b->http->bind("127.0.0.1", 0);
  b->thread = std::thread([&bb = *b] { bb.http->listen(); });
  return *b;
}

// A player in the middle of the board: its place sums half the score rows.
std::string middlePlayer() {
  char id[40];
  std::snprintf(id, sizeof id, "%032x", 500001);
  return id;
}

void BM_BoardService(benchmark::State& state, const std::string& kind) {
  // Fetched before the timed loop, so filling the database is not measured.
  Board& b = board(kind);
  const std::string around = middlePlayer();
  for (auto _ : state) {
    Answer a = b.service->board("10", around);
    // Checking the content keeps a fast but incomplete answer from passing as a good time.
    if (a.status != 200 || a.body["around"].size() != 11) state.SkipWithError("wrong answer");
    benchmark::DoNotOptimize(a);
  }
}

void BM_BoardHttp(benchmark::State& state, const std::string& kind) {
  Board& b = board(kind);
  httplib::Client client("127.0.0.1", b.port);
  // One connection serves the whole loop, so the TCP handshake is not paid on each request;
  // no-delay keeps small packets from waiting.
  client.set_keep_alive(true);
  client.set_tcp_nodelay(true);
  const std::string path = "/api/board?limit=10&around=" + middlePlayer();
  for (auto _ : state) {
    auto res = client.Get(path);
    if (!res || res->status != 200) state.SkipWithError("request failed");
    benchmark::DoNotOptimize(res);
  }
}

// Real time is used because work done in the server thread or the database process would not show
// in this thread's CPU time.
BENCHMARK_CAPTURE(BM_BoardService, sqlite, std::string("sqlite"))
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_BoardHttp, sqlite, std::string("sqlite"))
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_BoardService, postgres, std::string("postgres"))
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_BoardHttp, postgres, std::string("postgres"))
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  // Set before any board starts, so log output neither mixes with the results nor adds to the
  // timings.
  setServerLogQuiet(true);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
