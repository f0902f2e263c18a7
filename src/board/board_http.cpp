#include "board/board_http.h"

#include <httplib.h>

#include <chrono>
#include <cmath>
#include <thread>

#include "board/server_log.h"

namespace tl::board {

namespace {

void send(httplib::Response& res, const Answer& a) {
  res.status = a.status;
  if (a.status == 429) res.set_header("Retry-After", std::to_string(int(std::ceil(a.retryAfter))));
  res.set_content(a.body.dump(), "application/json");
}

// A failing database answers 503 and says no more: its message may name hosts and users.
template <typename F>
void guarded(httplib::Response& res, F&& f) {
  try {
    f();
  } catch (const StoreError& e) {
    serverLog("database: %s", e.what());
    send(res, errorAnswer(503, "storage-unavailable", "the board cannot be reached; try later"));
  } catch (const std::exception& e) {
    serverLog("request failed: %s", e.what());
    send(res, errorAnswer(500, "internal", "the request failed"));
  }
}

}  // namespace

BoardHttp::BoardHttp(BoardService& service, const std::string& siteDir, size_t maxBodyBytes)
    : service_(service), server_(std::make_unique<httplib::Server>()) {
  httplib::Server& s = *server_;
  s.set_payload_max_length(maxBodyBytes);
  s.set_tcp_nodelay(true);  // small answers go out at once, not after the peer's delayed ack
  s.set_read_timeout(10, 0);
  s.set_write_timeout(10, 0);
  // The page may come from another origin (?board=URL); the API holds nothing a cookie guards.
  // The site's own files say that their origin is a board, so the page it serves finds it
  // without asking a route other servers do not have.
  const bool servesSite = !siteDir.empty();
  s.set_post_routing_handler([servesSite](const httplib::Request& req, httplib::Response& res) {
    if (req.path.rfind("/api/", 0) != 0) {
      if (servesSite) res.set_header("X-Tidelark-Board", "1");
      return;
    }
    res.set_header("Access-Control-Allow-Origin", "*");
    res.set_header("X-Content-Type-Options", "nosniff");
    res.set_header("Cache-Control", "no-store");
  });
  s.Options(R"(/api/.*)", [](const httplib::Request&, httplib::Response& res) {
    res.status = 204;
    res.set_header("Access-Control-Allow-Methods", "GET, POST, OPTIONS");
    res.set_header("Access-Control-Allow-Headers", "Content-Type");
    res.set_header("Access-Control-Max-Age", "86400");
  });
  s.Post("/api/runs", [this](const httplib::Request& req, httplib::Response& res) {
    guarded(res, [&] { send(res, service_.submit(req.body, req.remote_addr)); });
  });
  s.Get("/api/board", [this](const httplib::Request& req, httplib::Response& res) {
    guarded(res, [&] {
      send(res, service_.board(req.get_param_value("limit"), req.get_param_value("around")));
    });
  });
  s.Get(R"(/api/players/([^/]+))", [this](const httplib::Request& req, httplib::Response& res) {
    guarded(res, [&] { send(res, service_.player(req.matches[1])); });
  });
  s.Get(R"(/api/runs/([^/]+))", [this](const httplib::Request& req, httplib::Response& res) {
    guarded(res, [&] {
      std::string recording;
      const Answer a = service_.run(req.matches[1], &recording);
      if (a.status != 200) return send(res, a);
      res.set_header("X-Tidelark-Score", std::to_string(a.body["score"].get<int64_t>()));
      res.set_content(recording, "text/plain; charset=utf-8");
    });
  });
  s.set_error_handler([](const httplib::Request& req, httplib::Response& res) {
    if (!res.body.empty()) return;
    if (res.status == 413) {
      send(res, errorAnswer(413, "too-large", "the request is too large"));
    } else if (req.path.rfind("/api/", 0) == 0) {
      send(res, errorAnswer(res.status, "not-found", "no such resource"));
    }
  });
  if (!siteDir.empty() && !s.set_mount_point("/", siteDir))
    serverLog("no site at %s: serving the API only", siteDir.c_str());
}

BoardHttp::~BoardHttp() = default;

int BoardHttp::bind(const std::string& address, int port) {
  if (port == 0) return server_->bind_to_any_port(address);
  return server_->bind_to_port(address, port) ? port : -1;
}

bool BoardHttp::listen() {
  listening_ = true;
  if (stopping_) {
    listening_ = false;
    return true;
  }
  const bool ok = server_->listen_after_bind();
  listening_ = false;
  return ok;
}

// The server's own stop does nothing until it is serving: a SIGTERM just after the start would
// be lost, and the server would run on.
void BoardHttp::stop() {
  stopping_ = true;
  while (listening_ && !server_->is_running())
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  server_->stop();
}

}  // namespace tl::board
