// One writer per save folder. Two copies of a program on one folder would overwrite each
// other's saves; the first to take the lock saves, any later one plays without saving.
#pragma once

#include <string>
#include <vector>

namespace tl::engine {

class KeyValueStore;

/// Who may write the save. The desktop takes a file lock in the folder; a browser build
/// implements the same with its own "one tab holds the save".
class SaveLock {
 public:
  enum class State { Held, HeldElsewhere, Unavailable };
  virtual ~SaveLock() = default;
  /// Tries to become the only writer, without waiting; Unavailable when no lock can be had
  /// at all (the folder cannot be written, or locks are not supported there). Take it before
  /// the record is loaded, so what this copy loads is what no one else will write over.
  virtual State acquire() = 0;
  /// The outcome of the last acquire() (Unavailable before the first and after release()).
  virtual State state() const = 0;
  virtual void release() = 0;
  /// What the lock guards, for log lines.
  virtual std::string describe() const = 0;
};

/// An exclusive flock on a lock file in the folder, taken through FileIO and held until
/// release() or destruction. Locks belong to one open file, so a second FolderLock on the same
/// folder conflicts even inside one process.
class FolderLock final : public SaveLock {
 public:
  FolderLock(std::string dir, std::string fileName);
  ~FolderLock() override;
  FolderLock(const FolderLock&) = delete;
  FolderLock& operator=(const FolderLock&) = delete;
  State acquire() override;
  State state() const override { return state_; }
  void release() override;
  std::string describe() const override { return path(); }
  std::string path() const;

 private:
  std::string dir_, fileName_;
  int fd_ = -1;
  State state_ = State::Unavailable;
};

/// Applies an acquired lock to the stores of its folder (after they have loaded): when another
/// holder has it, every store stops saving, with a clear log line, and the program plays on;
/// when no lock could be had they save without one (said once).
void guardSaves(const SaveLock& lock, const std::vector<KeyValueStore*>& stores);

}  // namespace tl::engine
