// What the board does with a request, apart from HTTP: a submission is checked, replayed and
// stored; the board, a run and a player are read. Answers are a status and a JSON body.
#pragma once

#include <condition_variable>
#include <functional>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>

#include "board/board_store.h"
#include "board/rate_limiter.h"
#include "board/recording_check.h"
#include "board/replay_process.h"

namespace tl::board {

struct BoardConfig {
  RecordingLimits recording;
  ReplayLimits replay;
  std::string replayer;          // the replayer program
  std::string scratch = "/tmp";  // where replays get their private folders
  int concurrentReplays = 4;     // replays beyond this wait their turn
  double playerPerMinute = 6, playerBurst = 12;
  double addressPerMinute = 30, addressBurst = 60;
  int boardLimitMax = 100;
  int aroundEach = 5;
};

struct Answer {
  int status = 200;
  nlohmann::json body;
  double retryAfter = 0;  // seconds, for 429
};

class BoardService {
 public:
  /// Nothing is owned but the limiters; clock gives steady seconds (tests give their own).
  BoardService(BoardStore& store, BoardConfig config, std::function<double()> clock = {});

  /// POST /api/runs: body is {"player", "name", "recording"}; address is the peer's.
  Answer submit(const std::string& body, const std::string& address);
  /// GET /api/board?limit=N&around=PLAYER (raw query values; empty when absent).
  Answer board(const std::string& limit, const std::string& around);
  /// GET /api/players/ID (an id or a tag).
  Answer player(const std::string& idOrTag);
  /// GET /api/runs/ID: the recording, or an error answer (then *recording is untouched).
  Answer run(const std::string& id, std::string* recording);

  const BoardConfig& config() const { return config_; }

 private:
  ReplayVerdict replayInTurn(const std::string& recording);

  BoardStore& store_;
  BoardConfig config_;
  std::function<double()> clock_;
  RateLimiter players_;
  RateLimiter addresses_;
  ReplayProcess replayer_;
  std::mutex turnMutex_;
  std::condition_variable turnFree_;
  int replaysRunning_ = 0;
};

/// {"error": code, "reason": text}
Answer errorAnswer(int status, const std::string& code, const std::string& reason);

}  // namespace tl::board
