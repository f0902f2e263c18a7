// One writer per save folder. Two copies of a program on one folder would overwrite each
// other's saves; the first to take the lock saves, any later one plays without saving.
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace tl::engine {

class KeyValueStore;

/// Who may write the save. The desktop takes a file lock in the folder; a browser build
/// implements the same with its own "one tab holds the save".
class SaveLock {
 public:
  /// Held: this copy is the writer. HeldElsewhere: another copy is. Refused: the lock cannot be
  /// taken (its name is a folder or a link, no permission): no one can be sure to be the only
  /// writer, so no one saves. Unavailable: the file system has no locks at all (also before the
  /// first acquire() and after release()).
  enum class State { Held, HeldElsewhere, Refused, Unavailable };
  SaveLock();
  virtual ~SaveLock();
  SaveLock(const SaveLock&) = delete;
  SaveLock& operator=(const SaveLock&) = delete;
  /// Tries to become the only writer, without waiting. Take it before the record is loaded, so
  /// what this copy loads is what no one else will write over.
  virtual State acquire() = 0;
  /// The outcome of the last acquire().
  virtual State state() const = 0;
  virtual void release() = 0;
  /// What the lock guards, for log lines.
  virtual std::string describe() const = 0;
  /// Why the last acquire() was Refused.
  virtual std::string refusedBecause() const { return {}; }
  /// Checked before every save while Held: false (and *why) once the lock no longer guards the
  /// folder, for instance because its file was deleted or replaced.
  virtual bool stillHeld(std::string* why) const = 0;
  /// Lives as long as this lock: what a store checks instead of holding a plain pointer.
  std::weak_ptr<const SaveLock* const> token() const { return token_; }

 private:
  std::shared_ptr<const SaveLock* const> token_;
};

/// An exclusive flock on a lock file in the folder, taken through FileIO and held on its open
/// descriptor until release() or destruction. Locks belong to one open file, so a second
/// FolderLock on the same folder conflicts even inside one process.
class FolderLock final : public SaveLock {
 public:
  FolderLock(std::string dir, std::string fileName);
  ~FolderLock() override;
  State acquire() override;
  State state() const override { return state_; }
  void release() override;
  std::string describe() const override { return path(); }
  std::string refusedBecause() const override { return refused_; }
  bool stillHeld(std::string* why) const override;
  std::string path() const;

 private:
  std::string dir_, fileName_;
  int fd_ = -1;
  State state_ = State::Unavailable;
  std::string refused_;
};

/// Applies an acquired lock to the stores of its folder (after they have loaded). Held: each
/// store checks the lock before every save, and the temp files that killed saves of earlier
/// runs left behind are swept. Held elsewhere or refused: every store stops saving, with a
/// clear log line, and the program plays on. No locks on this file system: they save without
/// one (said once).
void guardSaves(const SaveLock& lock, const std::vector<KeyValueStore*>& stores);

}  // namespace tl::engine
