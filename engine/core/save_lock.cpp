#include "engine/core/save_lock.h"

#include "engine/core/file_io.h"
#include "engine/core/key_value_store.h"
#include "engine/core/log.h"

namespace tl::engine {

FolderLock::FolderLock(std::string dir, std::string fileName)
    : dir_(std::move(dir)), fileName_(std::move(fileName)) {}

FolderLock::~FolderLock() {
  release();
}

std::string FolderLock::path() const {
  if (!dir_.empty() && dir_.back() == '/') return dir_ + fileName_;
  return (dir_.empty() ? std::string(".") : dir_) + "/" + fileName_;
}

SaveLock::State FolderLock::acquire() {
  if (fd_ >= 0) return state_;
  FileIO& io = fileIO();
  state_ = State::Unavailable;
  if (!dir_.empty() && !io.makeDirectories(dir_)) return state_;
  switch (io.lockExclusive(path(), &fd_)) {
    case LockStatus::Acquired:
      state_ = State::Held;
      break;
    case LockStatus::Busy:
      state_ = State::HeldElsewhere;
      break;
    case LockStatus::Failed:
      break;
  }
  return state_;
}

void FolderLock::release() {
  state_ = State::Unavailable;
  if (fd_ < 0) return;
  fileIO().close(fd_);  // closing the only descriptor of the open file drops the lock
  fd_ = -1;
}

void guardSaves(const SaveLock& lock, const std::vector<KeyValueStore*>& stores) {
  const SaveLock::State state = lock.state();
  if (state == SaveLock::State::HeldElsewhere) {
    logAt(LogLevel::Warn, "save: another copy holds %s; this copy plays without saving",
          lock.describe().c_str());
    for (KeyValueStore* store : stores)
      store->blockSaving("another copy of the program is saving in this folder");
  } else if (state == SaveLock::State::Unavailable) {
    logAt(LogLevel::Warn, "save: could not lock %s; saving without the lock",
          lock.describe().c_str());
  }
}

}  // namespace tl::engine
