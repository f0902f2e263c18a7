// The board's schema, one numbered step at a time. A database records the steps it has taken
// in schema_migrations; opening it takes the missing ones in one transaction.
#pragma once

#include <string>
#include <vector>

#include "board/sql_connection.h"

namespace tl::board {

struct Migration {
  int version;
  std::vector<std::string> sqlite;
  std::vector<std::string> postgres;
};

const std::vector<Migration>& boardMigrations();

/// Takes every step up to `upTo` (all of them when 0) that the database has not taken; throws
/// StoreError when the database is at a version newer than this server knows.
void migrate(SqlConnection& db, int upTo = 0);
/// The highest step the database has taken; 0 for an empty one.
int appliedSchemaVersion(SqlConnection& db);

}  // namespace tl::board
