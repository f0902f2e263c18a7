// A PostgreSQL server of a test's own: initdb in a scratch folder, listening on a unix socket
// there and on no TCP port, stopped and removed when the object goes. Run as root (CI), the
// server runs as the postgres user, since PostgreSQL refuses to run as root.
#pragma once

#include <string>
#include <vector>

#include "tests/harness/scratch_dir.h"

namespace tl::test {

class PostgresServer {
 public:
  PostgresServer();
  ~PostgresServer();
  PostgresServer(const PostgresServer&) = delete;
  PostgresServer& operator=(const PostgresServer&) = delete;

  /// Empty once the server is up; else why it is not.
  const std::string& error() const { return error_; }
  /// A new, empty database, and its postgresql:// URL (empty with error() set on failure).
  std::string createDatabase();

 private:
  bool run(const std::string& program, const std::vector<std::string>& args, std::string* output);
  std::string url(const std::string& db) const;

  ScratchDir scratch_;
  std::string error_;
  std::string socketDir_;
  int pid_ = -1;
  int databases_ = 0;
  unsigned uid_ = 0, gid_ = 0;
  bool dropPrivileges_ = false;
};

}  // namespace tl::test
