// The game's side of the online board: who the player is, the runs waiting to be sent, and what
// the board last said. Runs that set a new best wait in a folder beside the save, one file each,
// and go out one at a time when the board answers, again after 2, 4, 8... seconds (at most 5
// minutes) when it does not; nothing here blocks a tick or touches the player record.
//
// The device carries the requests (a worker thread on the desktop, fetch in the page) and hands
// the answers back on the game thread.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace tl::session {

/// An HTTP exchange with the board that never blocks the game.
class BoardTransport {
 public:
  struct Response {
    int status = 0;  ///< 0: no answer at all (no network, no server)
    std::string body;
  };
  using Done = std::function<void(const Response&)>;
  virtual ~BoardTransport() = default;
  /// Starts a request; path is under the board's URL ("/api/runs"), body is JSON for a POST and
  /// empty for a GET. done runs later, on the game thread, from poll().
  virtual void request(const std::string& method, const std::string& path, const std::string& body,
                       Done done) = 0;
  /// Runs the done callbacks of the answers that arrived.
  virtual void poll() = 0;
};

/// One line of the board as the panel shows it.
struct BoardLine {
  int64_t rank = 0;
  std::string name;
  int64_t score = 0;
  bool mine = false;
};

/// What the board last said, for the ranking panel.
struct BoardStatus {
  bool online = false;         ///< the last exchange with a board got an answer
  std::vector<BoardLine> top;  ///< the best ten
  int64_t place = 0;           ///< the player's place; 0 when not on the board
  int64_t best = 0;            ///< the player's best on the board
  int64_t players = 0;
  size_t waiting = 0;       ///< runs not yet accepted or refused
  std::string lastRefusal;  ///< why the board refused the last run it refused
};

class BoardClient {
 public:
  static constexpr const char* kIdentityFile = "board.ini";
  static constexpr const char* kQueueFolder = "board-queue";
  static constexpr size_t kMaxWaiting = 16;  ///< past this the oldest waiting run is dropped
  static constexpr double kFirstRetry = 2, kLastRetry = 300;

  /// saveDir holds the identity and the queue (empty: memory only). transport is not owned;
  /// nullptr plays offline. The identity is read, or made and written, now.
  BoardClient(std::string saveDir, BoardTransport* transport);

  const std::string& playerId() const { return playerId_; }
  const std::string& name() const { return name_; }
  /// A new display name (1 to 16 letters, digits, spaces, '-', '_', '.'); false for a bad one.
  bool setName(const std::string& name);

  /// A run that set a new best: kept in the queue, then sent.
  void submit(const std::string& recording);
  /// Asks the board for its top ten and the player's place.
  void refresh();
  /// Once a tick: delivers answers, sends the next waiting run when it is due. now is seconds on
  /// any steady clock.
  void tick(double now);

  const BoardStatus& status() const { return status_; }
  /// A run is on its way to the board.
  bool sending() const { return sending_; }
  /// Tries in a row that got no useful answer.
  int failures() const { return failures_; }
  bool hasBoard() const { return transport_ != nullptr; }

  /// Whether a name is one the board takes.
  static bool validName(const std::string& name);
  /// The delay before the next try after `failures` failed ones in a row.
  static double retryDelay(int failures);

 private:
  void loadIdentity();
  void saveIdentity();
  void loadQueue();
  std::string queuePath(const std::string& file) const;
  void sendNext(double now);
  void answered(const BoardTransport::Response& r, double now);
  void failed(double now);
  void dropFront();

  std::string saveDir_;
  BoardTransport* transport_;
  std::string playerId_;
  std::string name_;
  struct Waiting {
    std::string file;       // in the queue folder; empty when it could not be written there
    std::string recording;  // kept only when there is no file
  };
  std::vector<Waiting> queue_;  // oldest first
  uint64_t nextNumber_ = 1;
  bool sending_ = false;
  double retryAt_ = 0;
  int failures_ = 0;
  double now_ = 0;
  BoardStatus status_;
};

}  // namespace tl::session
