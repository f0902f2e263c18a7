/*
 * Pairs each request with its callback by number, so answers may come in whatever order: request()
 * parks the callback in waiting_, answer() moves it to arrived_, and poll() calls it.
 */
#include "web/fetch_board_transport.h"

#include <emscripten/emscripten.h>

namespace tl::web {

namespace {
// The page knows the board's address; the game names only the path under it.
EM_JS(void, tl_page_board_request,
      (unsigned id, const char* method, const char* path, const char* body, int bodyBytes), {
        var b = bodyBytes > 0 ? UTF8ToString(body, bodyBytes) : null;
        var t = self.tidelark;
        if (t && t.boardRequest) {
          t.boardRequest(id, UTF8ToString(method), UTF8ToString(path), b);
        } else {
          // The timer lets request() return before the status 0 answer comes in.
          setTimeout(
              function() { Module._tl_web_board_answer(id, 0, 0); }, 0);
        }
      });
}  // namespace

void FetchBoardTransport::request(const std::string& method, const std::string& path,
                                  const std::string& body, Done done) {
  const uint32_t id = nextId_++;
  // Stored before the page is called, so an answer given during that call still finds its
  // callback.
  waiting_[id] = std::move(done);
  tl_page_board_request(id, method.c_str(), path.c_str(), body.c_str(), int(body.size()));
}

void FetchBoardTransport::answer(uint32_t id, int status, std::string body) {
  auto it = waiting_.find(id);
  if (it == waiting_.end()) return;
  arrived_.push_back({std::move(it->second), Response{status, std::move(body)}});
  waiting_.erase(it);
}

void FetchBoardTransport::poll() {
  // Swapped out first: an answer that arrives while a callback runs joins the emptied arrived_ and
  // waits for the next poll().
  std::deque<std::pair<Done, Response>> arrived;
  arrived.swap(arrived_);
  for (auto& [done, response] : arrived) done(response);
}

}  // namespace tl::web
