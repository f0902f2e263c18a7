// What a recording must be to be played: one run of this game version from its start, ending
// with the checks of its final state. Checked line by line as it plays, so a long recording is
// never held as commands whole.
#pragma once

#include <cstdint>
#include <ctime>
#include <optional>
#include <string>

#include "script/script.h"

namespace tl::script {

/// Why a recording is refused: the word the result line carries, and what was wrong.
struct Refusal {
  std::string reason;  ///< malformed, version, start, rules, incomplete, length, size, expect...
  std::string detail;  ///< for people: the line and what was wrong with it
};

class RecordingCheck {
 public:
  /// maxFrames bounds the frames the lines run (0: no bound).
  explicit RecordingCheck(int64_t maxFrames) : maxFrames_(maxFrames) {}
  /// The next line of the recording: false with *refusal set when it refuses the recording;
  /// else *isCommand says whether *out holds a command to run.
  bool line(const std::string& text, ScriptCommand* out, bool* isCommand, Refusal* refusal);
  /// After the last line: false with *refusal set when the recording stops short.
  bool end(Refusal* refusal) const;
  /// The version the first line names (once that line has passed).
  const std::string& version() const { return version_; }
  /// Frames the lines so far run.
  int64_t frames() const { return frames_; }

 private:
  int64_t maxFrames_;
  int number_ = 0;
  int commands_ = 0;
  int64_t frames_ = 0;
  bool finalFrameChecked_ = false;
  std::string version_;
};

/// The clock a recording sets among its opening lines, before anything runs a frame: the game
/// launches at that time.
std::optional<std::time_t> openingClock(const std::string& text);

}  // namespace tl::script
