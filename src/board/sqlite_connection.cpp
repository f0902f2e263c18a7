// The SQLite connection: WAL with full syncs, so a run is on disk when its commit returns.
#include <sqlite3.h>

#include "board/sql_connection.h"

namespace tl::board {

namespace {

class SqliteConnection : public SqlConnection {
 public:
  explicit SqliteConnection(const std::string& file) : file_(file) { open(); }
  ~SqliteConnection() override { close(); }

  SqlDialect dialect() const override { return SqlDialect::Sqlite; }

  std::vector<SqlRow> query(const std::string& sql, const std::vector<SqlValue>& params) override {
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db_, sql.c_str(), int(sql.size()), &stmt, nullptr) != SQLITE_OK)
      fail("prepare");
    // Releases the statement on each way out, a throw from fail included; fail has copied the
    // error message by then.
    struct Finalize {
      sqlite3_stmt* s;
      ~Finalize() { sqlite3_finalize(s); }
    } finalize{stmt};
    for (size_t i = 0; i < params.size(); ++i) {
      // params[0] binds to $1. The lookup is by name, so a statement may use its parameters in any
      // order, or one of them twice.
      const std::string name = "$" + std::to_string(i + 1);
      const int index = sqlite3_bind_parameter_index(stmt, name.c_str());
      if (index == 0) continue;  // a parameter this statement does not use
      int rc;
      if (const auto* n = std::get_if<int64_t>(&params[i]))
        rc = sqlite3_bind_int64(stmt, index, *n);
      else {
        const std::string& s = std::get<std::string>(params[i]);
        rc = sqlite3_bind_text(stmt, index, s.data(), int(s.size()), SQLITE_TRANSIENT);
      }
      if (rc != SQLITE_OK) fail("bind");
    }
    std::vector<SqlRow> rows;
    for (;;) {
      const int rc = sqlite3_step(stmt);
      if (rc == SQLITE_DONE) break;
      if (rc != SQLITE_ROW) fail("step");
      SqlRow row;
      const int columns = sqlite3_column_count(stmt);
      for (int c = 0; c < columns; ++c) {
        // Asked before the text is read, since that may convert the value. NULL becomes an empty
        // optional, distinct from an empty string; the integer 42 arrives as "42".
        if (sqlite3_column_type(stmt, c) == SQLITE_NULL) {
          row.emplace_back();
        } else {
          const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, c));
          // Copied because SQLite's pointer lasts only until the next step; the byte count keeps
          // embedded zeros.
          row.emplace_back(std::string(text, size_t(sqlite3_column_bytes(stmt, c))));
        }
      }
      rows.push_back(std::move(row));
    }
    return rows;
  }

  void beginWrite() override { query("BEGIN IMMEDIATE", {}); }
  bool healthy() override { return db_ != nullptr; }
  void reconnect() override {
    close();
    open();
  }

 private:
  void open() {
    if (sqlite3_open_v2(file_.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) !=
        SQLITE_OK) {
      // Copied before close, which frees the handle that owns the message.
      const std::string why = db_ ? sqlite3_errmsg(db_) : "out of memory";
      close();
      throw StoreError("cannot open the SQLite database " + file_ + ": " + why);
    }
    sqlite3_busy_timeout(db_, 5000);
    query("PRAGMA journal_mode=WAL", {});
    query("PRAGMA synchronous=FULL", {});
    // SQLite keeps this setting per connection, not in the file, so each open must set it again.
    query("PRAGMA foreign_keys=ON", {});
  }
  void close() {
    if (db_) sqlite3_close_v2(db_);
    db_ = nullptr;
  }
  [[noreturn]] void fail(const char* step) {
    const int code = sqlite3_extended_errcode(db_);
    const std::string why = std::string("SQLite ") + step + ": " + sqlite3_errmsg(db_);
    // The low byte of an extended code is its primary code: SQLITE_BUSY_SNAPSHOT, 517, masks to 5,
    // SQLITE_BUSY.
    if ((code & 0xff) == SQLITE_BUSY || (code & 0xff) == SQLITE_LOCKED)
      throw RetryableStoreError(why);
    throw StoreError(why);
  }

  std::string file_;
  sqlite3* db_ = nullptr;
};

}  // namespace

// The constructor opens the database, so a failure throws StoreError from here and null is never
// returned.
std::unique_ptr<SqlConnection> openSqlite(const std::string& file) {
  return std::make_unique<SqliteConnection>(file);
}

}  // namespace tl::board
