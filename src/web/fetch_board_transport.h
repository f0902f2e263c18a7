// The page's road to the board: each request is handed to the page's script, which sends it
// with fetch and hands the answer back through tl_web_board_answer; poll() delivers the answers
// on the game thread, as the desktop's transport does.
#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <string>

#include "session/board_client.h"

namespace tl::web {

class FetchBoardTransport : public session::BoardTransport {
 public:
  void request(const std::string& method, const std::string& path, const std::string& body,
               Done done) override;
  void poll() override;

  /// The page's answer to request id (status 0: no answer at all); an id not under way is
  /// ignored.
  void answer(uint32_t id, int status, std::string body);

 private:
  uint32_t nextId_ = 1;
  std::map<uint32_t, Done> waiting_;
  std::deque<std::pair<Done, Response>> arrived_;
};

}  // namespace tl::web
