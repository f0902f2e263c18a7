// What a recording must be before it is played: one run of this game version from its start,
// ending with the checks of its final state.
#pragma once

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <optional>
#include <string>
#include <vector>

#include "script/script.h"

namespace tl::replay {

/// Why a recording is refused: the word the result line carries, and what was wrong.
struct Refusal {
  std::string reason;  ///< malformed, version, start, rules, incomplete, length, size, expect
  std::string detail;  ///< for people: the line and what was wrong with it
};

struct CheckedRecording {
  std::vector<script::ScriptCommand> commands;
  std::string version;
  /// The clock the recording sets before its first frame: the game launches at that time.
  std::optional<std::time_t> startClock;
};

/// Reads and checks the text of a recording; nullopt with *refusal set when it is refused.
/// maxFrames bounds the frames its lines run (0: no bound).
std::optional<CheckedRecording> checkRecording(const std::string& text, int64_t maxFrames,
                                               Refusal* refusal);

}  // namespace tl::replay
