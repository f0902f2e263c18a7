// The folder a board server makes its replays' private folders in: one of its own, locked while
// it runs. A server killed with -9 cannot remove its own folder, so each server removes, as it
// starts, every such folder whose lock nobody holds any more.
#pragma once

#include <string>

namespace tl::board {

class ScratchRoot {
 public:
  /// Makes base/tidelark-board-XXXXXX, after removing the stale ones in base; path() is empty
  /// when it cannot be made.
  explicit ScratchRoot(const std::string& base);
  /// Removes the folder and all in it.
  ~ScratchRoot();
  ScratchRoot(const ScratchRoot&) = delete;
  ScratchRoot& operator=(const ScratchRoot&) = delete;
  const std::string& path() const { return path_; }
  /// The stale folders found and removed when it was made.
  int removedStale() const { return removedStale_; }

 private:
  std::string path_;
  int lockFd_ = -1;
  int removedStale_ = 0;
};

}  // namespace tl::board
