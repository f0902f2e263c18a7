// The board store over either database. Statements are written once, with $N parameters; the
// two dialects differ only in the schema and in how a write transaction locks.
#include <openssl/evp.h>

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <nlohmann/json.hpp>

#include "board/schema_migrations.h"
#include "board/sql_connection.h"

namespace tl::board {

namespace {

// The width of a bucket of the rank index; the schema's second step uses the same.
constexpr int64_t kBucketScores = 256;

// NULL reads as 0; text that does not start with a number makes stoll throw.
int64_t number(const std::optional<std::string>& v) {
  return v ? std::stoll(*v) : 0;
}
std::string text(const std::optional<std::string>& v) {
  return v ? *v : std::string();
}

std::map<std::string, int64_t> readAchievements(const std::string& json) {
  std::map<std::string, int64_t> out;
  // With exceptions turned off, bad JSON gives a value that is no object, and so an empty map.
  // Entries that are not integers are dropped.
  const auto parsed = nlohmann::json::parse(json, nullptr, false);
  if (!parsed.is_object()) return out;
  for (const auto& [k, v] : parsed.items())
    if (v.is_number_integer()) out[k] = v.get<int64_t>();
  return out;
}

// Achievements only grow: a flag once set stays set, a count keeps its highest value, whatever
// order the runs arrive in.
std::string mergedAchievements(const std::string& stored,
                               const std::map<std::string, int64_t>& run) {
  std::map<std::string, int64_t> all = readAchievements(stored);
  // Stored {"a":3} and a run of {"a":2,"b":1} give {"a":3,"b":1}. A key the player lacks takes the
  // run's value as it is, not the larger of it and a default 0.
  for (const auto& [k, v] : run) all[k] = std::max(all.count(k) ? all[k] : v, v);
  nlohmann::json out = nlohmann::json::object();
  for (const auto& [k, v] : all) out[k] = v;
  return out.dump();
}

// Lends each connection to one caller at a time; take() blocks until one is free. A thread that
// holds a lease must not take another: with the single SQLite connection it would wait for itself
// forever. That is why the helpers below are handed the connection instead of taking their own.
class ConnectionPool {
 public:
  // Gives its connection back when it goes out of scope, so it must not outlive the pool. It can
  // be neither copied nor moved, and take() builds it directly in the caller's variable, so each
  // connection is put back once.
  class Lease {
   public:
    Lease(ConnectionPool& pool, std::unique_ptr<SqlConnection> c) : pool_(pool), c_(std::move(c)) {}
    ~Lease() { pool_.put(std::move(c_)); }
    SqlConnection& operator*() { return *c_; }
    SqlConnection* operator->() { return c_.get(); }

   private:
    ConnectionPool& pool_;
    std::unique_ptr<SqlConnection> c_;
  };

  // Takes no lock: only the store's constructor calls it, before another thread can reach the
  // pool.
  void add(std::unique_ptr<SqlConnection> c) { free_.push_back(std::move(c)); }
  Lease take() {
    std::unique_lock<std::mutex> lock(mutex_);
    ready_.wait(lock, [&] { return !free_.empty(); });
    std::unique_ptr<SqlConnection> c = std::move(free_.back());
    free_.pop_back();
    // Released before the health check, so that a slow reconnect does not hold up callers who
    // could use another connection.
    lock.unlock();
    if (!c->healthy()) {
      try {
        c->reconnect();
      } catch (...) {
        // The connection goes back even when it cannot be reopened, or the pool would shrink with
        // each failure; the next taker tries again.
        put(std::move(c));
        throw;
      }
    }
    return Lease(*this, std::move(c));
  }

 private:
  void put(std::unique_ptr<SqlConnection> c) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      free_.push_back(std::move(c));
    }
    ready_.notify_one();
  }
  std::mutex mutex_;
  std::condition_variable ready_;
  std::vector<std::unique_ptr<SqlConnection>> free_;
};

// Each public method leases one connection for its whole length. Ranks come from score_counts and
// score_buckets, which only addRunOnce and the schema's second step write, so any new code that
// changes a best_score must change both tables in the same transaction.
class SqlBoardStore : public BoardStore {
 public:
  // Needs at least one connection. The schema is brought up to date on the first before any is
  // lent out.
  SqlBoardStore(std::vector<std::unique_ptr<SqlConnection>> connections, int upTo) {
    migrate(*connections.front(), upTo);
    pg_ = connections.front()->dialect() == SqlDialect::Postgres;
    for (auto& c : connections) pool_.add(std::move(c));
  }

  AddedRun addRun(const NewRun& run) override {
    // A deadlock or a lost serialisation leaves nothing behind: the transaction runs again.
    for (int attempt = 1;; ++attempt) {
      // Leased afresh on each attempt. The rollback comes before the lease ends, so the next user
      // does not get a connection with a transaction still open.
      auto db = pool_.take();
      try {
        return addRunOnce(*db, run);
      } catch (const RetryableStoreError&) {
        rollback(*db);
        // The fifth failure in a row is passed on to the caller.
        if (attempt >= 5) throw;
      } catch (...) {
        rollback(*db);
        throw;
      }
    }
  }

  std::optional<AddedRun> findRun(const std::string& player, const std::string& digest) override {
    auto db = pool_.take();
    const auto rows =
        db->query("SELECT id, score FROM runs WHERE player = $1 AND digest = $2", {player, digest});
    if (rows.empty()) return std::nullopt;
    AddedRun out;
    out.id = number(rows[0][0]);
    out.score = number(rows[0][1]);
    out.duplicate = true;
    // The place of the player's best score now, which may come from another run than the one
    // found.
    out.rank = rankOf(*db, player);
    return out;
  }

  std::vector<BoardEntry> top(int limit) override {
    auto db = pool_.take();
    const auto rows = db->query(
        "SELECT tag, name, best_score, best_run FROM players"
        " ORDER BY best_score DESC, best_run ASC LIMIT $1",
        {int64_t(limit)});
    std::vector<BoardEntry> out;
    // The query sorts exactly as ranks do, so the position in the list is the rank.
    for (const SqlRow& r : rows) out.push_back(entry(r, int64_t(out.size()) + 1));
    return out;
  }

  // Returns up to `each` players on both sides of this one, best first, or nothing when the id or
  // tag is unknown.
  std::vector<BoardEntry> around(const std::string& player, int each) override {
    auto db = pool_.take();
    const auto me = db->query(
        "SELECT tag, name, best_score, best_run FROM players WHERE id = $1 OR tag = $1", {player});
    if (me.empty()) return {};
    const int64_t score = number(me[0][2]), run = number(me[0][3]);
    const int64_t rank = rankAt(*db, score, run);
    const std::vector<SqlValue> at = {score, run, int64_t(each)};
    // Each side is two index ranges: the same score with an earlier or later run, then the
    // scores beyond it; the nearest `each` of them are the neighbours.
    auto above = db->query(
        "SELECT tag, name, best_score, best_run FROM players WHERE best_score = $1 AND"
        " best_run < $2 ORDER BY best_run DESC LIMIT $3",
        at);
    if (int(above.size()) < each) {
      // Nearest first, as in the query before: the lowest better score and, within it, the latest
      // run. It may bring more rows than are still needed; the resize below trims them.
      auto more = db->query(
          "SELECT tag, name, best_score, best_run FROM players WHERE best_score > $1"
          " ORDER BY best_score ASC, best_run DESC LIMIT $2",
          {score, int64_t(each)});
      above.insert(above.end(), more.begin(), more.end());
    }
    auto below = db->query(
        "SELECT tag, name, best_score, best_run FROM players WHERE best_score = $1 AND"
        " best_run > $2 ORDER BY best_run ASC LIMIT $3",
        at);
    if (int(below.size()) < each) {
      auto more = db->query(
          "SELECT tag, name, best_score, best_run FROM players WHERE best_score < $1"
          " ORDER BY best_score DESC, best_run ASC LIMIT $2",
          {score, int64_t(each)});
      below.insert(below.end(), more.begin(), more.end());
    }
    above.resize(std::min(above.size(), size_t(each)));
    below.resize(std::min(below.size(), size_t(each)));
    std::vector<BoardEntry> out;
    // above runs from the nearest outwards, so it is read backwards. With rank 10 and two on each
    // side, above[1] gets 8, above[0] gets 9, and below gets 11 and 12.
    for (size_t i = above.size(); i-- > 0;) out.push_back(entry(above[i], rank - int64_t(i) - 1));
    out.push_back(entry(me[0], rank));
    for (size_t i = 0; i < below.size(); ++i) out.push_back(entry(below[i], rank + int64_t(i) + 1));
    return out;
  }

  std::optional<PlayerInfo> player(const std::string& idOrTag) override {
    auto db = pool_.take();
    const auto rows = db->query(
        "SELECT tag, name, best_score, best_run, runs, achievements FROM players"
        " WHERE id = $1 OR tag = $1",
        {idOrTag});
    if (rows.empty()) return std::nullopt;
    PlayerInfo p;
    p.tag = text(rows[0][0]);
    p.name = text(rows[0][1]);
    p.best = number(rows[0][2]);
    p.bestRun = number(rows[0][3]);
    p.runs = number(rows[0][4]);
    p.achievements = readAchievements(text(rows[0][5]));
    p.rank = rankAt(*db, p.best, p.bestRun);
    return p;
  }

  std::optional<StoredRun> run(int64_t id) override {
    auto db = pool_.take();
    // The join gives the player's tag in place of the id, which is what a client posts with.
    const auto rows = db->query(
        "SELECT r.id, p.tag, r.score, r.frames, r.version, r.recording, r.created_at FROM runs r"
        " JOIN players p ON p.id = r.player WHERE r.id = $1",
        {id});
    if (rows.empty()) return std::nullopt;
    StoredRun r;
    r.id = number(rows[0][0]);
    r.tag = text(rows[0][1]);
    r.score = number(rows[0][2]);
    r.frames = number(rows[0][3]);
    r.version = text(rows[0][4]);
    r.recording = text(rows[0][5]);
    r.createdAt = number(rows[0][6]);
    return r;
  }

  int64_t playerCount() override {
    auto db = pool_.take();
    // Each ranked player is counted in one bucket, so the sum is their number without a count over
    // players. COALESCE turns the NULL sum of an empty table into 0.
    return number(db->query("SELECT COALESCE(SUM(players), 0) FROM score_buckets")[0][0]);
  }

  int schemaVersion() override {
    auto db = pool_.take();
    return appliedSchemaVersion(*db);
  }

 private:
  static BoardEntry entry(const SqlRow& r, int64_t rank) {
    BoardEntry e;
    e.rank = rank;
    e.tag = text(r[0]);
    e.name = text(r[1]);
    e.score = number(r[2]);
    e.run = number(r[3]);
    return e;
  }

  static void rollback(SqlConnection& db) {
    try {
      db.query("ROLLBACK");
    } catch (const StoreError&) {
      // A broken connection has rolled back by itself; the pool opens it again.
    }
  }

  // 1 + the players of every better bucket, of every better score in this bucket, and of the
  // same score who got there earlier.
  static int64_t rankAt(SqlConnection& db, int64_t score, int64_t run) {
    // Score 633 is in bucket 2, which holds 512 to 767: the queries add up the buckets above 2,
    // the scores 634 to 767, and the players at 633 with a smaller run id.
    const int64_t bucket = score / kBucketScores;
    const auto betterBuckets =
        db.query("SELECT COALESCE(SUM(players), 0) FROM score_buckets WHERE bucket > $1", {bucket});
    const auto betterScores = db.query(
        "SELECT COALESCE(SUM(players), 0) FROM score_counts WHERE score > $1 AND score < $2",
        {score, (bucket + 1) * kBucketScores});
    const auto earlier = db.query(
        "SELECT COUNT(*) FROM players WHERE best_score = $1 AND best_run < $2", {score, run});
    return 1 + number(betterBuckets[0][0]) + number(betterScores[0][0]) + number(earlier[0][0]);
  }

  static int64_t rankOf(SqlConnection& db, const std::string& player) {
    const auto me = db.query("SELECT best_score, best_run FROM players WHERE id = $1", {player});
    // 0 stands for a player who is not on the board; real ranks start at 1.
    return me.empty() ? 0 : rankAt(db, number(me[0][0]), number(me[0][1]));
  }

  // One attempt at storing a run, in a transaction that it commits itself on success; on any
  // exception addRun rolls back.
  AddedRun addRunOnce(SqlConnection& db, const NewRun& run) {
    db.beginWrite();
    AddedRun out;
    out.score = run.score;
    // UNIQUE (player, digest) settles whether the run is new. On a conflict no row comes back, and
    // the stored run is answered as a duplicate without touching the player or the counts.
    auto inserted = db.query(
        "INSERT INTO runs (player, digest, score, frames, version, recording, created_at)"
        " VALUES ($1, $2, $3, $4, $5, $6, $7) ON CONFLICT (player, digest) DO NOTHING"
        " RETURNING id",
        {run.player, run.digest, run.score, run.frames, run.version, run.recording, run.createdAt});
    if (inserted.empty()) {
      const auto old = db.query("SELECT id, score FROM runs WHERE player = $1 AND digest = $2",
                                {run.player, run.digest});
      // Sends addRun round again, where the insert can succeed.
      if (old.empty()) throw RetryableStoreError("a run vanished between two statements");
      out.id = number(old[0][0]);
      out.score = number(old[0][1]);
      out.duplicate = true;
      out.rank = rankOf(db, run.player);
      db.query("COMMIT");
      return out;
    }
    out.id = number(inserted[0][0]);

    // The player's row exists from here on and is locked until the commit; locks are then taken
    // on score rows, then bucket rows, each in ascending order, so two transactions never wait
    // on each other in a circle.
    db.query(
        "INSERT INTO players (id, tag, name, best_score, best_run, runs, achievements)"
        " VALUES ($1, $2, $3, -1, 0, 0, '{}') ON CONFLICT DO NOTHING",
        {run.player, playerTag(run.player), run.name});
    // The insert above does not lock a row that was already there, so PostgreSQL needs FOR UPDATE
    // to keep another run of this player from changing the best between this read and the update.
    // SQLite has no such clause.
    const auto me = db.query(std::string("SELECT best_score, best_run, achievements FROM players"
                                         " WHERE id = $1") +
                                 (pg_ ? " FOR UPDATE" : ""),
                             {run.player});
    const int64_t oldBest = number(me[0][0]);
    int64_t best = oldBest, bestRun = number(me[0][1]);
    // Strictly greater, so an equal score keeps the earlier run and with it the better place among
    // ties. A new row starts at -1, so even a first score of 0 counts as a best.
    if (run.score > oldBest) {
      best = run.score;
      bestRun = out.id;
    }
    db.query(
        "UPDATE players SET name = $2, best_score = $3, best_run = $4, runs = runs + 1,"
        " achievements = $5 WHERE id = $1",
        {run.player, run.name, best, bestRun,
         mergedAchievements(text(me[0][2]), run.achievements)});
    if (best != oldBest) {
      std::vector<std::pair<int64_t, int64_t>> changes = {{best, +1}};
      // A player whose best was still -1 was never counted, so there is nothing to take away.
      if (oldBest >= 0) changes.push_back({oldBest, -1});
      // Gives the ascending lock order. Going from 500 to 700 yields {500,-1}, {700,+1}, then
      // buckets 1 and 2; dividing keeps the order.
      std::sort(changes.begin(), changes.end());
      for (const auto& [score, delta] : changes)
        db.query(
            "INSERT INTO score_counts (score, players) VALUES ($1, $2) ON CONFLICT (score)"
            " DO UPDATE SET players = score_counts.players + $2",
            {score, delta});
      for (const auto& [score, delta] : changes)
        db.query(
            "INSERT INTO score_buckets (bucket, players) VALUES ($1, $2) ON CONFLICT (bucket)"
            " DO UPDATE SET players = score_buckets.players + $2",
            {score / kBucketScores, delta});
    }
    // Sees the changes just made. The player is not counted against themselves, as every
    // comparison in rankAt is strict.
    out.rank = rankAt(db, best, bestRun);
    db.query("COMMIT");
    return out;
  }

  ConnectionPool pool_;
  bool pg_ = false;
};

}  // namespace

int latestSchemaVersion() {
  return boardMigrations().back().version;
}

// Opens the store for sqlite:FILE or a PostgreSQL URL and migrates it up to upTo, 0 meaning the
// latest step. `connections` matters only for PostgreSQL, where anything below 1 is raised to 1.
std::unique_ptr<BoardStore> openBoardStore(const std::string& url, int connections, int upTo) {
  std::vector<std::unique_ptr<SqlConnection>> pool;
  if (url.rfind("sqlite:", 0) == 0) {
    const std::string file = url.substr(7);
    if (file.empty()) throw StoreError("sqlite: needs a file name");
    pool.push_back(openSqlite(file));  // one writer; SQLite serialises writes anyway
  } else if (url.rfind("postgresql://", 0) == 0 || url.rfind("postgres://", 0) == 0) {
    for (int i = 0; i < std::max(1, connections); ++i) pool.push_back(openPostgres(url));
  } else {
    throw StoreError("the database must be sqlite:FILE or a postgresql:// URL");
  }
  return std::make_unique<SqlBoardStore>(std::move(pool), upTo);
}

std::string redactedUrl(const std::string& url) {
  const size_t scheme = url.find("://");
  if (scheme == std::string::npos) return url;
  const size_t start = scheme + 3;
  const size_t at = url.find('@', start);
  const size_t slash = url.find('/', start);
  std::string out = url;
  // The @ must come before the first slash, or it belongs to the path and not to the login.
  if (at != std::string::npos && (slash == std::string::npos || at < slash)) {
    const size_t colon = url.find(':', start);
    if (colon != std::string::npos && colon < at)
      out = url.substr(0, colon + 1) + "***" + url.substr(at);
  }
  // A password may also come as a query parameter.
  const size_t q = out.find("password=");
  if (q != std::string::npos) {
    const size_t end = out.find('&', q);
    // Keeps the 9 characters of "password=" and whatever follows from the next &.
    out = out.substr(0, q + 9) + "***" + (end == std::string::npos ? "" : out.substr(end));
  }
  return out;
}

std::string sha256Hex(const std::string& data) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  EVP_Digest(data.data(), data.size(), digest, &length, EVP_sha256(), nullptr);
  static const char* hex = "0123456789abcdef";
  std::string out;
  for (unsigned int i = 0; i < length; ++i) {
    // High half first: the byte 0xAF gives "af". SHA-256 has 32 bytes, so the text has 64
    // characters.
    out += hex[digest[i] >> 4];
    out += hex[digest[i] & 15];
  }
  return out;
}

// The first 64 bits of the id's hash, as 16 hex digits. Tags are stored with the players and
// looked up, so the same id must go on giving the same tag.
std::string playerTag(const std::string& id) {
  return sha256Hex(id).substr(0, 16);
}

}  // namespace tl::board
