// Replays a recording in a process of its own, with CPU, memory, file and time limits, and reads
// its verdict from the last line it prints:
//   result ok score=N frames=F version=V      (exit 0)
//   result refused reason=TEXT               (exit 1)
#pragma once

#include <cstdint>
#include <string>

namespace tl::board {

struct ReplayLimits {
  int cpuSeconds = 10;
  int wallSeconds = 30;
  int memoryMiB = 1024;  // 0: no address-space limit (sanitizer builds reserve terabytes)
  size_t maxOutputBytes = 1u << 20;
};

struct ReplayVerdict {
  enum class Kind { Accepted, Refused, Failed };
  Kind kind = Kind::Failed;
  int64_t score = 0;
  int64_t frames = 0;
  std::string version;
  std::string reason;  // Refused: the replayer's; Failed: what went wrong with the process
};

/// Parses the replayer's last line of output; Failed when it is neither form.
ReplayVerdict parseReplayVerdict(const std::string& output, int exitCode);

class ReplayProcess {
 public:
  /// program is the replayer's path; scratchRoot the folder its private folders are made in.
  ReplayProcess(std::string program, std::string scratchRoot, ReplayLimits limits)
      : program_(std::move(program)), root_(std::move(scratchRoot)), limits_(limits) {}
  /// Writes the recording to a private folder, runs the replayer on it there, cleans up.
  ReplayVerdict replay(const std::string& recording) const;

 private:
  std::string program_;
  std::string root_;
  ReplayLimits limits_;
};

}  // namespace tl::board
