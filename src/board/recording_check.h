// What the server reads from a recording before it spends a replay on it: its size, that it is
// a recording the game writes (no screenshots, no autoplay, no scripted taps), a start state the
// rules can reach, and a final state to check the replay against.
#pragma once

#include <cstdint>
#include <map>
#include <string>

namespace tl::board {

struct RecordingLimits {
  size_t maxBytes = 8u << 20;   // a 10-minute run is about 1 MiB
  int64_t maxFrames = 1200000;  // 5.5 hours of play
};

struct RecordingCheck {
  enum class Verdict { Ok, Malformed, TooLarge, Refused };
  Verdict verdict = Verdict::Ok;
  std::string reason;  // for anything but Ok: what is wrong, and where
  int64_t frames = 0;
  /// The final block's `expect PATH == VALUE` lines: "record.HIGHSCORE" -> "633".
  std::map<std::string, std::string> finalValues;
};

RecordingCheck checkRecording(const std::string& text, const RecordingLimits& limits);

}  // namespace tl::board
