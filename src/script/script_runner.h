// Runs a parsed script against the game: queues input, steps frames, checks and dumps state.
#pragma once

#include <cstdint>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "script/script.h"
#include "script/state_dump.h"

namespace tl::script {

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

/// What a script run from text gives back: 0 when every line held, else 1; each `dump` as one
/// line of JSON; the failure, if any, as the console would show it.
struct ScriptResult {
  int status = 0;
  std::vector<std::string> dumps;
  std::vector<std::string> errors;
};

class ScriptRunner {
 public:
  /// out receives the dumps, err the failures. Nothing is owned.
  ScriptRunner(ScriptTarget& target, EventLog& events, std::ostream& out, std::ostream& err)
      : target_(target), events_(events), out_(out), err_(err) {}
  /// Dumps to standard output, failures to standard error.
  ScriptRunner(ScriptTarget& target, EventLog& events);
  /// Runs every command in order; 0 when all held, 1 at the first failing line.
  int run(const std::vector<ScriptCommand>& commands);
  /// Runs commands as the reader reads them; 1 at the first failing or unreadable line (the
  /// reader's error() then says which; a failing one is reported here).
  int run(ScriptReader& reader);
  /// Runs one command of a script that arrives a command at a time, as the next line of one
  /// run: nothing else moves the game between calls, so a row of `expect` lines still takes the
  /// state once. False at a failing line (reported to err).
  bool runNext(const ScriptCommand& command) { return runOne(command); }
  /// Parses a whole script held in text, then runs it; nothing goes to out or err. A bad line
  /// stops it before anything runs. Frames carry on from earlier runs of this runner.
  ScriptResult runScript(const std::string& text);
  /// Frames stepped so far.
  uint64_t frame() const { return frame_; }
  /// Steps n frames; false when the window closed.
  bool stepFrames(int64_t n);
  /// Called after every frame with the frames stepped so far (a state hash log, a score watch);
  /// empty for none.
  void setAfterFrame(std::function<void(uint64_t)> afterFrame) {
    afterFrame_ = std::move(afterFrame);
  }
  /// Writes the commands that change the game outside its input queue (set, clock, seed, host
  /// answers) to a recording as they run. Not owned; nullptr for none.
  void setRecorder(SessionRecorder* recorder) { recorder_ = recorder; }

 private:
  class Executor;
  friend class Executor;
  bool runOne(const ScriptCommand& c);
  bool tapAt(engine::Vec2 point, std::string* why);
  Json state();
  const Json& expectState();
  void emitDump(const std::string& line);
  void emitError(const std::string& line);

  ScriptTarget& target_;
  EventLog& events_;
  std::ostream& out_;
  std::ostream& err_;
  uint64_t frame_ = 0;
  SessionRecorder* recorder_ = nullptr;
  ScriptResult* capture_ = nullptr;  // where runScript collects output instead of the streams
  Json expectState_;                 // the state `expect` lines check, while nothing has run since
  bool expectStateFresh_ = false;
  std::function<void(uint64_t)> afterFrame_;
};

}  // namespace tl::script
