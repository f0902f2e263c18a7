/*
 * Takes an exclusive lock on a file in the save folder and ties the right to save to it. acquire()
 * turns the result of the file call into a state, and guardSaves() then reads that state once to
 * set up each store, so acquire() has to come first. While the lock is held, stores reach it
 * through a weak token and ask stillHeld() again before a save, which catches a lock that was
 * released, destroyed or lost its file later on.
 */
#include "engine/core/save_lock.h"

#include <errno.h>

#include <cstring>

#include "engine/core/file_io.h"
#include "engine/core/key_value_store.h"
#include "engine/core/log.h"

namespace tl::engine {

// The shared pointer is owned here alone, so weak copies of it expire when the lock is destroyed.
SaveLock::SaveLock() : token_(std::make_shared<const SaveLock* const>(this)) {}

SaveLock::~SaveLock() = default;

FolderLock::FolderLock(std::string dir, std::string fileName)
    : dir_(std::move(dir)), fileName_(std::move(fileName)) {}

FolderLock::~FolderLock() {
  release();
}

// An empty folder means the current one, giving "./name"; a trailing slash is not doubled.
std::string FolderLock::path() const {
  if (!dir_.empty() && dir_.back() == '/') return dir_ + fileName_;
  return (dir_.empty() ? std::string(".") : dir_) + "/" + fileName_;
}

SaveLock::State FolderLock::acquire() {
  // Already holding the file: opening it a second time would conflict with our own lock.
  if (fd_ >= 0) return state_;
  FileIO& io = fileIO();
  refused_.clear();
  if (!dir_.empty() && !io.makeDirectories(dir_)) {
    refused_ = "the folder cannot be made";
    return state_ = State::Refused;
  }
  // Cleared so that a failure which sets no errno is not explained by an older error.
  errno = 0;
  switch (io.lockExclusive(path(), &fd_)) {
    case LockStatus::Acquired:
      state_ = State::Held;
      break;
    case LockStatus::Busy:
      state_ = State::HeldElsewhere;
      break;
    case LockStatus::Failed:
      refused_ = errno == ELOOP    ? "it is a link"
                 : errno == EISDIR ? "it is a folder"
                 : errno == EINVAL ? "it is not a file"
                 : errno != 0      ? std::strerror(errno)
                                   : "it cannot be opened";
      state_ = State::Refused;
      break;
    case LockStatus::Unsupported:
      state_ = State::Unavailable;
      break;
  }
  return state_;
}

void FolderLock::release() {
  // Set before the early return, so a refused or busy result is forgotten too.
  state_ = State::Unavailable;
  if (fd_ < 0) return;
  fileIO().close(fd_);  // closing the only descriptor of the open file drops the lock
  fd_ = -1;
}

bool FolderLock::stillHeld(std::string* why) const {
  if (state_ != State::Held || fd_ < 0) {
    *why = "this copy let go of " + path();
    return false;
  }
  if (fileIO().isOpenAt(fd_, path())) return true;
  // Someone deleted or replaced the lock file: another copy may now hold a lock of its own on
  // the new one, so this copy must no longer write.
  *why = "the lock file " + path() + " was deleted or replaced";
  return false;
}

void guardSaves(const SaveLock& lock, const std::vector<KeyValueStore*>& stores) {
  switch (lock.state()) {
    case SaveLock::State::Held:
      for (KeyValueStore* store : stores) {
        // Captures the token, not the lock, because the store may outlive it; an expired token
        // refuses the save.
        store->setSaveCheck([token = lock.token()](std::string* why) {
          const auto held = token.lock();
          if (!held) {
            *why = "the save lock was let go";
            return false;
          }
          return (*held)->stillHeld(why);
        });
        // Swept only under the lock, as otherwise a temp file could belong to a save another copy
        // is writing.
        store->sweepTempFiles();
      }
      break;
    case SaveLock::State::HeldElsewhere:
      logAt(LogLevel::Warn, "save: another copy holds %s; this copy plays without saving",
            lock.describe().c_str());
      for (KeyValueStore* store : stores)
        store->blockSaving("another copy of the program is saving in this folder");
      break;
    case SaveLock::State::Refused:
      logAt(LogLevel::Warn, "save: cannot lock %s (%s); this copy plays without saving",
            lock.describe().c_str(), lock.refusedBecause().c_str());
      for (KeyValueStore* store : stores)
        store->blockSaving("the save lock " + lock.describe() + " cannot be taken");
      break;
    // Stores get neither a check nor a sweep here, since nothing shows that this copy is alone.
    case SaveLock::State::Unavailable:
      logAt(LogLevel::Warn,
            "save: could not lock %s: this file system has no locks; saving without the lock",
            lock.describe().c_str());
      break;
  }
}

}  // namespace tl::engine
