// Playing a recording to verify it: the game from its launch, on the null backend, in a save
// folder of its own, with every `expect` line of the recording checked on the way.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "script/recording_check.h"

namespace tl::replay {

using script::Refusal;

struct ReplayOptions {
  std::string file;       ///< the recording
  std::string hashLog;    ///< where the frame hashes go ("frame hash" a line); empty for none
  std::string dumpLog;    ///< where the recording's dumps go; empty for none
  std::string saveDir;    ///< empty: a fresh folder, removed afterwards
  std::string assetDir;   ///< empty: assets/ beside the program, else in the working folder
  int64_t maxFrames = 0;  ///< 0: any length
  size_t maxBytes = size_t(16) << 20;
};

struct ReplayOutcome {
  bool accepted = false;
  Refusal refusal;      ///< when not accepted
  int score = 0;        ///< the best score a run of the recording reached
  uint64_t frames = 0;  ///< frames played
  std::string version;  ///< the game version the recording names
};

/// Plays the recording once; a process plays one (the game's state is global).
ReplayOutcome replayRecording(const ReplayOptions& options);

/// The result line: "result ok score=N frames=F version=V" or "result refused reason=TEXT".
std::string resultLine(const ReplayOutcome& outcome);

}  // namespace tl::replay
