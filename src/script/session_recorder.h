// Recording a session as a script that `--script` replays to the same state: the seed, the wall
// clock and the record as they were at the start, then every input and outside event at the
// frame it reached the game, and at the end the final state as `dump` and `expect` lines.
//
// Inputs are taken from the director's queue, so a finger, the keyboard, a script and autoplay
// are all written the same way. Lines that come before frame N's tick are written after
// `frames N` worth of earlier ticks, which is where a replay runs them too.
#pragma once

#include <cstdint>
#include <ctime>
#include <fstream>
#include <string>

#include "engine/core/director.h"
#include "script/state_dump.h"

namespace tl::script {

class SessionRecorder {
 public:
  SessionRecorder() = default;
  ~SessionRecorder();
  SessionRecorder(const SessionRecorder&) = delete;
  SessionRecorder& operator=(const SessionRecorder&) = delete;

  /// Creates the file; false with *error when it cannot be written.
  bool open(const std::string& path, std::string* error);
  /// Also keeps the recording in memory, up to maxBytes (past that it stops keeping it), so that
  /// snapshot() can hand it out while the session goes on. Works with or without a file.
  void keepInMemory(size_t maxBytes);
  /// Writes the start (seed, clock, the desktop store left out, the record as it is in memory)
  /// and starts watching the input queue. note goes into the opening comment, line by line.
  void begin(int64_t seed, std::time_t clock, const std::string& note);
  /// A script line that took effect now, before the next tick.
  void command(const std::string& line);
  /// One tick ran.
  void tickDone() { ++frame_; }
  uint64_t frame() const { return frame_; }
  bool active() const { return out_.is_open() || keeping_; }
  /// Writes the remaining frames, then the final state as a `dump` and as `expect` lines, and
  /// closes the file. False with *error when the file could not be written whole.
  bool finish(const Json& state, std::string* error);

  /// The recording so far as finish() would close it now (the frames not yet written, then the
  /// state as a `dump` and `expect` lines), while recording goes on; empty when nothing is kept
  /// in memory or it outgrew its limit.
  std::string snapshot(const Json& state) const;

  /// The `expect` lines that check a state: frame, scene, record, stored, globals and
  /// scene_fields, one a value.
  static std::vector<std::string> expectLines(const Json& state);
  /// The script line for a queued input event; empty for one a script cannot give.
  static std::string inputLine(const engine::Director::InputEvent& e);

 private:
  void catchUp();
  void write(const std::string& line);

  std::ofstream out_;
  std::string path_;
  uint64_t frame_ = 0;
  uint64_t written_ = 0;  // frames already covered by `frames` lines
  bool watching_ = false;
  bool keeping_ = false;
  bool overflowed_ = false;
  size_t maxKept_ = 0;
  std::string kept_;
};

}  // namespace tl::script
