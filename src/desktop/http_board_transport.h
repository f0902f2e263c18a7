// The desktop's road to the board: requests go out one at a time on a thread of their own, so
// play never waits for the network; answers come back to the game thread through poll().
#pragma once

#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>
#include <thread>

#include "session/board_client.h"

namespace httplib {
class Client;
}

namespace tl::desktop {

class HttpBoardTransport : public session::BoardTransport {
 public:
  /// url is the board's: "http://host:port" (or https), perhaps with a path it lives under.
  explicit HttpBoardTransport(const std::string& url);
  /// Cuts off a request under way and waits for the thread.
  ~HttpBoardTransport() override;

  void request(const std::string& method, const std::string& path, const std::string& body,
               Done done) override;
  void poll() override;

  /// Whether url names a board this transport can reach: http:// or https://, a host, no
  /// user name or password in it.
  static bool validUrl(const std::string& url);

 private:
  struct Job {
    std::string method, path, body;
    Done done;
    Response response;
  };
  void run();

  std::string origin_;  // scheme://host[:port]
  std::string prefix_;  // the path the board lives under, without a trailing slash
  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<Job> todo_;
  std::deque<Job> done_;
  httplib::Client* current_ = nullptr;  // the client of the request under way, to cut it off
  bool stopping_ = false;
  std::thread thread_;
};

}  // namespace tl::desktop
