/*
 * Gives out database URLs that do not collide: a counter numbers the SQLite files, and any other
 * kind gets a new database on the one shared PostgreSQL server.
 */
#include "tests/board/store_backends.h"

namespace tl::test {

PostgresServer& sharedPostgres() {
  static PostgresServer server;  // stopped and removed at exit
  return server;
}

std::string freshDatabase(const std::string& kind, const ScratchDir& scratch, std::string* why) {
  if (kind == "sqlite") {
    static int count = 0;
    return "sqlite:" + scratch.file("board" + std::to_string(++count) + ".db");
  }
  PostgresServer& pg = sharedPostgres();
  const std::string url = pg.createDatabase();
  if (url.empty()) *why = pg.error();
  return url;
}

}  // namespace tl::test
