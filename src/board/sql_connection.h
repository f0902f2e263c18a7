// One connection to a database, as the board store needs it: statements with $1, $2...
// parameters (SQLite binds them by name, PostgreSQL by position), rows of text, transactions.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "board/board_store.h"

namespace tl::board {

using SqlValue = std::variant<int64_t, std::string>;
using SqlRow = std::vector<std::optional<std::string>>;

enum class SqlDialect { Sqlite, Postgres };

/// A failure the same transaction may succeed at when tried again (a deadlock, a lost
/// serialisation, a busy database).
class RetryableStoreError : public StoreError {
 public:
  using StoreError::StoreError;
};

class SqlConnection {
 public:
  virtual ~SqlConnection() = default;
  virtual SqlDialect dialect() const = 0;
  /// Runs one statement; throws StoreError (RetryableStoreError where trying again may help).
  virtual std::vector<SqlRow> query(const std::string& sql,
                                    const std::vector<SqlValue>& params = {}) = 0;
  /// Opens a transaction that writes: SQLite takes the write lock at once.
  virtual void beginWrite() = 0;
  /// Whether the connection still works; a broken one is opened again before its next use.
  virtual bool healthy() = 0;
  virtual void reconnect() = 0;
};

std::unique_ptr<SqlConnection> openSqlite(const std::string& file);
std::unique_ptr<SqlConnection> openPostgres(const std::string& url);

}  // namespace tl::board
