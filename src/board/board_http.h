// The board's HTTP face: the API routes over a BoardService, and the game's site when given.
#pragma once

#include <atomic>
#include <memory>
#include <string>

#include "board/board_service.h"

namespace httplib {
class Server;
}

namespace tl::board {

class BoardHttp {
 public:
  /// service is not owned; siteDir (may be empty) is served at / beside the API.
  BoardHttp(BoardService& service, const std::string& siteDir, size_t maxBodyBytes);
  ~BoardHttp();
  /// Binds address:port (0 picks a free port); the port bound, or -1.
  int bind(const std::string& address, int port);
  /// Serves until stop(); from any thread.
  bool listen();
  /// Ends listen(), also one that has not started serving yet or not begun at all.
  void stop();

 private:
  BoardService& service_;
  std::unique_ptr<httplib::Server> server_;
  std::atomic<bool> listening_{false}, stopping_{false};
};

}  // namespace tl::board
