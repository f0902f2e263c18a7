/*
 * Holds the schema as numbered steps, each written for both databases, and brings a database up to
 * a chosen step. One transaction covers the lock, the version check, the steps and their records,
 * so a failure leaves the database at the version it had. The version is the highest number
 * recorded in schema_migrations.
 */
#include "board/schema_migrations.h"

#include <ctime>

namespace tl::board {

// Versions must ascend, since back() is taken as the latest and the steps run in list order. A
// database that has taken a step skips it from then on, so a schema change needs a new step at the
// end.
const std::vector<Migration>& boardMigrations() {
  static const std::vector<Migration> steps = {
      {1,
       {"CREATE TABLE players (id TEXT PRIMARY KEY, tag TEXT NOT NULL UNIQUE, name TEXT NOT NULL,"
        " best_score INTEGER NOT NULL, best_run INTEGER NOT NULL, runs INTEGER NOT NULL,"
        " achievements TEXT NOT NULL)",
        "CREATE INDEX players_rank ON players (best_score DESC, best_run ASC)",
        "CREATE TABLE runs (id INTEGER PRIMARY KEY AUTOINCREMENT, player TEXT NOT NULL,"
        " digest TEXT NOT NULL, score INTEGER NOT NULL, frames INTEGER NOT NULL,"
        " version TEXT NOT NULL, recording TEXT NOT NULL, created_at INTEGER NOT NULL,"
        " UNIQUE (player, digest))"},
       {"CREATE TABLE players (id TEXT PRIMARY KEY, tag TEXT NOT NULL UNIQUE, name TEXT NOT NULL,"
        " best_score BIGINT NOT NULL, best_run BIGINT NOT NULL, runs BIGINT NOT NULL,"
        " achievements TEXT NOT NULL)",
        "CREATE INDEX players_rank ON players (best_score DESC, best_run ASC)",
        "CREATE TABLE runs (id BIGSERIAL PRIMARY KEY, player TEXT NOT NULL, digest TEXT NOT NULL,"
        " score BIGINT NOT NULL, frames BIGINT NOT NULL, version TEXT NOT NULL,"
        " recording TEXT NOT NULL, created_at BIGINT NOT NULL, UNIQUE (player, digest))"}},
      // The rank index: how many players hold each best score, and each bucket of 256 scores,
      // so a place is a sum over a few hundred rows rather than a count of the players above.
      {2,
       {"CREATE TABLE score_counts (score INTEGER PRIMARY KEY, players INTEGER NOT NULL)",
        "INSERT INTO score_counts (score, players)"
        " SELECT best_score, COUNT(*) FROM players GROUP BY best_score",
        "CREATE TABLE score_buckets (bucket INTEGER PRIMARY KEY, players INTEGER NOT NULL)",
        "INSERT INTO score_buckets (bucket, players)"
        " SELECT best_score / 256, COUNT(*) FROM players GROUP BY best_score / 256"},
       {"CREATE TABLE score_counts (score BIGINT PRIMARY KEY, players BIGINT NOT NULL)",
        "INSERT INTO score_counts (score, players)"
        " SELECT best_score, COUNT(*) FROM players GROUP BY best_score",
        "CREATE TABLE score_buckets (bucket BIGINT PRIMARY KEY, players BIGINT NOT NULL)",
        "INSERT INTO score_buckets (bucket, players)"
        " SELECT best_score / 256, COUNT(*) FROM players GROUP BY best_score / 256"}},
  };
  return steps;
}

// The schema_migrations table must exist already; migrate() creates it before calling this.
int appliedSchemaVersion(SqlConnection& db) {
  const auto rows = db.query("SELECT COALESCE(MAX(version), 0) FROM schema_migrations");
  return rows.empty() || !rows[0][0] ? 0 : std::stoi(*rows[0][0]);
}

void migrate(SqlConnection& db, int upTo) {
  const bool pg = db.dialect() == SqlDialect::Postgres;
  const int latest = boardMigrations().back().version;
  if (upTo == 0) upTo = latest;
  // Two servers starting on one database take the steps one after the other.
  db.beginWrite();
  try {
    // Held until the COMMIT or ROLLBACK. The version is read after it, so a server that waited
    // finds the other's steps taken and skips them.
    if (pg) db.query("SELECT pg_advisory_xact_lock(7061726)");
    db.query(
        "CREATE TABLE IF NOT EXISTS schema_migrations (version INTEGER PRIMARY KEY,"
        " applied_at BIGINT NOT NULL)");
    const int at = appliedSchemaVersion(db);
    if (at > latest)
      throw StoreError("the database is at schema version " + std::to_string(at) +
                       ", newer than this server's " + std::to_string(latest));
    for (const Migration& m : boardMigrations()) {
      // A database at 1 with upTo 2 takes step 2 only; one at 2 with upTo 1 takes nothing, as
      // there are no steps down.
      if (m.version <= at || m.version > upTo) continue;
      for (const std::string& sql : pg ? m.postgres : m.sqlite) db.query(sql);
      db.query("INSERT INTO schema_migrations (version, applied_at) VALUES ($1, $2)",
               {int64_t(m.version), int64_t(std::time(nullptr))});
    }
    db.query("COMMIT");
  } catch (...) {
    // A rollback that fails too must not hide the first error, which is thrown again below.
    try {
      db.query("ROLLBACK");
    } catch (const StoreError&) {
    }
    throw;
  }
}

}  // namespace tl::board
