// Where the board keeps its runs and players: SQLite for one machine, PostgreSQL for several
// servers on one database. Each run is stored in one transaction together with its player's
// best; a player is ranked once, by the best score, the earlier run first on a tie.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace tl::board {

/// The database failed (gone, full, refused): the request fails, the board is unchanged.
class StoreError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

/// A run the replay accepted, ready to be stored.
struct NewRun {
  std::string player;  // isValidPlayerId
  std::string name;    // isValidDisplayName; the player's name from now on
  std::string digest;  // of the recording: a run sent twice is stored once
  std::string version;
  std::string recording;
  int64_t score = 0;
  int64_t frames = 0;
  /// The run's final achievement values by record key ("ACHIEVEMENT300HIGHSCORE" -> 1).
  std::map<std::string, int64_t> achievements;
  int64_t createdAt = 0;  // seconds since the epoch
};

struct AddedRun {
  int64_t id = 0;
  int64_t score = 0;
  int64_t rank = 0;        // the player's place after this run
  bool duplicate = false;  // the same recording was stored before, under id
};

struct BoardEntry {
  int64_t rank = 0;
  std::string tag;  // the player's public tag: the id itself is what a client posts with
  std::string name;
  int64_t score = 0;
  int64_t run = 0;  // the run that set the best
};

struct PlayerInfo {
  std::string tag;
  std::string name;
  int64_t best = 0;
  int64_t bestRun = 0;
  int64_t rank = 0;
  int64_t runs = 0;
  std::map<std::string, int64_t> achievements;
};

struct StoredRun {
  int64_t id = 0;
  std::string tag;
  int64_t score = 0;
  int64_t frames = 0;
  std::string version;
  std::string recording;
  int64_t createdAt = 0;
};

class BoardStore {
 public:
  virtual ~BoardStore() = default;
  /// Stores a run, or finds the same recording of the same player stored before.
  virtual AddedRun addRun(const NewRun& run) = 0;
  /// The run id and score already stored for this player and digest.
  virtual std::optional<AddedRun> findRun(const std::string& player, const std::string& digest) = 0;
  /// The best `limit` players, best first.
  virtual std::vector<BoardEntry> top(int limit) = 0;
  /// The player (by id or tag) and up to `each` neighbours on either side; empty for a player
  /// with no run.
  virtual std::vector<BoardEntry> around(const std::string& player, int each) = 0;
  virtual std::optional<PlayerInfo> player(const std::string& idOrTag) = 0;
  virtual std::optional<StoredRun> run(int64_t id) = 0;
  /// Players on the board.
  virtual int64_t playerCount() = 0;
  /// The schema version the database is at.
  virtual int schemaVersion() = 0;
};

/// The latest schema version this server writes.
int latestSchemaVersion();

/// Opens "sqlite:FILE" or a "postgresql://..." URL and brings its schema up to date; throws
/// StoreError with a reason that holds no password.
std::unique_ptr<BoardStore> openBoardStore(const std::string& url, int connections = 4,
                                           int upToSchemaVersion = 0);

/// The URL with any password replaced by "***", for logs.
std::string redactedUrl(const std::string& url);

/// The public tag of a player id: hex of the first 8 bytes of its SHA-256.
std::string playerTag(const std::string& id);
/// Lowercase hex SHA-256 of data.
std::string sha256Hex(const std::string& data);

}  // namespace tl::board
