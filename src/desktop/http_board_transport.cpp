/*
 * Sends HTTP requests from one worker thread, so the game does not wait for the network. request()
 * queues a job, run() performs the jobs in order, and poll() calls their callbacks on its caller's
 * thread. mutex_ guards both queues, the stop flag and the pointer to the running client.
 */
#include "desktop/http_board_transport.h"

#include <httplib.h>

#include <regex>

namespace tl::desktop {

namespace {
const std::regex kUrl(
    R"(^(https?://[A-Za-z0-9.\-]+(:[0-9]{1,5})?|https?://\[[0-9a-fA-F:.]+\](:[0-9]{1,5})?)(/[^?#@]*)?$)");
}

bool HttpBoardTransport::validUrl(const std::string& url) {
  return std::regex_match(url, kUrl);
}

HttpBoardTransport::HttpBoardTransport(const std::string& url) {
  std::smatch m;
  if (std::regex_match(url, m, kUrl)) {
    origin_ = m[1];
    prefix_ = m[4];
    while (!prefix_.empty() && prefix_.back() == '/') prefix_.pop_back();
  }
  thread_ = std::thread([this] { run(); });
}

HttpBoardTransport::~HttpBoardTransport() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
    // Breaks off a running request, so that join() need not wait for its timeouts.
    if (current_) current_->stop();
  }
  wake_.notify_one();
  thread_.join();
}

void HttpBoardTransport::request(const std::string& method, const std::string& path,
                                 const std::string& body, Done done) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    todo_.push_back({method, path, body, std::move(done), {}});
  }
  wake_.notify_one();
}

void HttpBoardTransport::poll() {
  std::deque<Job> arrived;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    arrived.swap(done_);
  }
  // Called without the lock, so a callback may itself call request().
  for (Job& job : arrived) job.done(job.response);
}

void HttpBoardTransport::run() {
  for (;;) {
    Job job;
    {
      std::unique_lock<std::mutex> lock(mutex_);
      wake_.wait(lock, [&] { return stopping_ || !todo_.empty(); });
      if (stopping_) return;
      job = std::move(todo_.front());
      todo_.pop_front();
    }
    if (!origin_.empty()) {
      httplib::Client client(origin_);
      client.set_connection_timeout(5, 0);
      client.set_read_timeout(20, 0);
      client.set_write_timeout(20, 0);
      client.set_tcp_nodelay(true);
      {
        std::lock_guard<std::mutex> lock(mutex_);
        // Stopping may have begun since the job was taken, before current_ could be stopped.
        if (stopping_) return;
        current_ = &client;
      }
      const std::string path = prefix_ + job.path;
      httplib::Result res = job.method == "POST"
                                ? client.Post(path.c_str(), job.body, "application/json")
                                : client.Get(path.c_str());
      {
        std::lock_guard<std::mutex> lock(mutex_);
        current_ = nullptr;
      }
      if (res) job.response = {res->status, res->body};
    }
    std::lock_guard<std::mutex> lock(mutex_);
    done_.push_back(std::move(job));
  }
}

}  // namespace tl::desktop
