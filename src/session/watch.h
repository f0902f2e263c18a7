// Watching a recording: the game plays it back exactly, from its launch, on a save of its own
// (app/fresh_start.h), with a bar to pause, restart and leave. The player's record and save are
// never read or written: a watch runs where the game in play is not (its own program run, its
// own page load). It plays the recording the way the replayer verifies it (RecordingPlay), a
// frame per played tick, so it reaches the state the board checked.
//
// A recording that cannot be watched (unreadable, another version of the game, too large, a
// line that does not hold) gives a log line and the bar's message; nothing else happens.
#pragma once

#include <cstdint>
#include <memory>
#include <ostream>
#include <string>

#include "session/recording_play.h"
#include "session/session.h"
#include "session/watch_bar.h"

namespace tl::session {

class Watch : public Watching {
 public:
  /// The largest recording watched: the largest the board takes.
  static constexpr size_t kMaxBytes = size_t(8) << 20;

  /// attach hands the device's view and backends to each session a play-through makes (the
  /// device drives whichever session() gives). dumps receives the recording's dumps (nullptr:
  /// nowhere). Nothing is owned.
  Watch(Device& device, RecordingPlay::Attach attach, std::ostream* dumps = nullptr);
  ~Watch() override;
  Watch(const Watch&) = delete;
  Watch& operator=(const Watch&) = delete;

  /// Watches the recording text; from names it (a file, a link) in the log.
  void open(std::string text, const std::string& from);
  /// Watches the recording in a file, read once now (at most kMaxBytes of it).
  void openFile(const std::string& path);
  /// Nothing can be watched: why (a file that cannot be read, a link that did not answer: the
  /// reason "unavailable").
  void fail(const std::string& from, const script::Refusal& why);

  /// Before the device plays the ticks due: a restart asked for is made here, between frames.
  void beforeFrames();
  /// The session the device drives now (another one after each restart).
  Session& session();
  /// The rest of the recording as fast as it plays (no window to watch it in).
  void playToEnd();

  bool left() const { return left_; }
  bool paused() const { return paused_; }
  bool ended() const;
  /// The recording could not be watched (or stopped holding); problem() says why.
  bool refused() const { return !reason_.empty(); }
  /// The refusal's reason word (malformed, version, size...); empty when none.
  const std::string& reason() const { return reason_; }
  /// For the player: why it cannot be watched.
  const std::string& problem() const { return problem_; }
  uint64_t frame() const;
  uint64_t totalFrames() const { return total_; }
  /// Play-throughs begun: 1 after open(), one more for each restart.
  int plays() const { return plays_; }

  // Watching: the player's input, a played tick, the bar.
  void pointer(input::Finger::Phase phase, engine::Vec2 point) override;
  void key(Key key, bool down) override;
  void cover() override;
  void playFrame() override;
  void paint(engine::DrawList& list) const override;

 private:
  void start();
  void afterPlay();
  void press(WatchBar::Button button);
  void refuse(const script::Refusal& why);
  void idle();

  Device& device_;
  RecordingPlay::Attach attach_;
  std::ostream* dumps_;
  std::string text_;
  std::string from_;
  std::unique_ptr<RecordingPlay> play_;
  std::unique_ptr<Session> idle_;  // carries the input and the bar while no game runs
  WatchBar bar_;
  uint64_t total_ = 0;
  int plays_ = 0;
  bool paused_ = false;
  bool left_ = false;
  bool restartAsked_ = false;
  bool backDown_ = false;
  bool endLogged_ = false;
  std::string reason_;
  std::string problem_;
};

/// For the player: what a refusal's reason word means.
std::string watchProblem(const std::string& reason);

}  // namespace tl::session
