// Runs a parsed script against the game: queues input, steps frames, checks and dumps state.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "script/script.h"
#include "script/state_dump.h"

namespace tl::desktop {

/// What a script needs from the platform.
class ScriptTarget {
 public:
  virtual ~ScriptTarget() = default;
  /// One frame: the wall clock moves 1/60 s, the director ticks. False when the window closed.
  virtual bool step() = 0;
  /// Renders the current frame and writes it as a PNG; false where that cannot be done.
  virtual bool screenshot(const std::string& path, std::string* why) = 0;
  /// The window is hidden / shown again.
  virtual void background() = 0;
  virtual void foreground() = 0;
  /// The game plays itself from the next tick on, or stops.
  virtual void setAutoplay(bool on) = 0;
  /// Whether purchase requests reach the desktop store (which answers them), or only a script.
  virtual void setHostStore(bool open) = 0;
};

class SessionRecorder;

class ScriptRunner {
 public:
  /// out receives the dumps, err the failures. Nothing is owned.
  ScriptRunner(ScriptTarget& target, EventLog& events, std::ostream& out, std::ostream& err)
      : target_(target), events_(events), out_(out), err_(err) {}
  /// Runs every command in order; 0 when all held, 1 at the first failing line.
  int run(const std::vector<ScriptCommand>& commands);
  /// Frames stepped so far.
  uint64_t frame() const { return frame_; }
  /// Steps n frames; false when the window closed.
  bool stepFrames(long n);
  /// Writes the commands that change the game outside its input queue (set, clock, seed, host
  /// answers) to a recording as they run. Not owned; nullptr for none.
  void setRecorder(SessionRecorder* recorder) { recorder_ = recorder; }

 private:
  bool execute(const ScriptCommand& c, std::string* why);
  bool tapAt(engine::Vec2 point, std::string* why);
  Json state();

  ScriptTarget& target_;
  EventLog& events_;
  std::ostream& out_;
  std::ostream& err_;
  uint64_t frame_ = 0;
  SessionRecorder* recorder_ = nullptr;
};

}  // namespace tl::desktop
