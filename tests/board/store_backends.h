// The databases the board's tests run against: SQLite in a scratch file, and PostgreSQL on a
// server this test process starts for itself (once, on first use).
#pragma once

#include <memory>
#include <string>

#include "tests/board/postgres_server.h"
#include "tests/harness/scratch_dir.h"

namespace tl::test {

/// The test process's PostgreSQL server.
PostgresServer& sharedPostgres();

/// A fresh database of the given kind ("sqlite" or "postgres") as a --db URL; empty on failure
/// with *why set.
std::string freshDatabase(const std::string& kind, const ScratchDir& scratch, std::string* why);

}  // namespace tl::test
