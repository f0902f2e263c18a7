/*
 * Serves files under one folder from a key-value storage and hands other paths, and descriptors it
 * did not issue, to the other FileIO. Written bytes gather in open_, move to unrenamed_ on close,
 * and reach store only through rename, after which drop forgets the source name. Reading, exists
 * and rename share lookup, so they agree on which copy of a file counts. With saving_ off, store
 * and drop record changes in local_ instead of the storage.
 */
#include "engine/backends/web/storage_file_io.h"

#include <errno.h>

#include <set>

namespace tl::engine {

StorageFileIO::StorageFileIO(std::string folder, KeyStorage* storage, FileIO* other)
    : folder_(std::move(folder)), storage_(storage), other_(other) {
  while (folder_.size() > 1 && folder_.back() == '/') folder_.pop_back();
}

bool StorageFileIO::isFolder(const std::string& path) const {
  return path == folder_ || path == folder_ + "/";
}

bool StorageFileIO::inFolder(const std::string& path) const {
  // The length test leaves out the folder itself, and the slash test keeps siblings out: with
  // folder "/save", "/save/a" passes but "/saves/a" fails on the character at index 5.
  return path.size() > folder_.size() + 1 && path.compare(0, folder_.size(), folder_) == 0 &&
         path[folder_.size()] == '/';
}

bool StorageFileIO::lookup(const std::string& path, std::string* bytes) {
  if (auto it = unrenamed_.find(path); it != unrenamed_.end()) {
    *bytes = it->second;
    return true;
  }
  if (auto it = local_.find(path); it != local_.end()) {
    // A nullopt entry must end the search here; falling through to the storage would bring a file
    // this tab removed back into view.
    if (!it->second) return false;
    *bytes = *it->second;
    return true;
  }
  return storage_->get(keyFor(path), bytes);
}

bool StorageFileIO::store(const std::string& path, const std::string& bytes) {
  if (!saving_) {
    local_[path] = bytes;
    return true;
  }
  return storage_->set(keyFor(path), bytes);
}

void StorageFileIO::drop(const std::string& path) {
  // Erased in both modes, since lookup asks unrenamed_ first and would go on finding the file.
  unrenamed_.erase(path);
  if (saving_)
    storage_->remove(keyFor(path));
  else
    local_[path] = std::nullopt;
}

bool StorageFileIO::readFile(const std::string& path, std::vector<uint8_t>* out) {
  out->clear();
  if (!inFolder(path)) return other_->readFile(path, out);
  std::string bytes;
  if (!lookup(path, &bytes)) return false;
  out->assign(bytes.begin(), bytes.end());
  return true;
}

ReadStatus StorageFileIO::readFileStatus(const std::string& path, std::vector<uint8_t>* out,
                                         size_t maxBytes, int* error) {
  if (!inFolder(path)) return other_->readFileStatus(path, out, maxBytes, error);
  out->clear();
  if (error) *error = 0;
  std::string bytes;
  if (!lookup(path, &bytes)) return ReadStatus::Missing;
  // A file of exactly maxBytes is still read; a larger one leaves out empty.
  if (bytes.size() > maxBytes) return ReadStatus::TooLarge;
  out->assign(bytes.begin(), bytes.end());
  return ReadStatus::Ok;
}

int StorageFileIO::openForWrite(const std::string& path) {
  if (!inFolder(path)) return other_->openForWrite(path);
  const int fd = nextFd_++;
  // Starts from an empty buffer, so opening an existing path replaces its contents rather than
  // appending; readers see the old contents until close.
  open_[fd] = {path, std::string()};
  return fd;
}

bool StorageFileIO::write(int fd, const uint8_t* data, size_t size) {
  auto it = open_.find(fd);
  if (it == open_.end()) return other_->write(fd, data, size);
  it->second.second.append(reinterpret_cast<const char*>(data), size);
  return true;
}

bool StorageFileIO::fsync(int fd) {
  return open_.count(fd) ? true : other_->fsync(fd);
}

bool StorageFileIO::close(int fd) {
  auto it = open_.find(fd);
  if (it == open_.end()) return other_->close(fd);
  // From here lookup returns the new bytes for this path, ahead of any stored copy. A second close
  // of the same path before a rename replaces them.
  unrenamed_[it->second.first] = std::move(it->second.second);
  open_.erase(it);
  return true;
}

bool StorageFileIO::rename(const std::string& from, const std::string& to) {
  if (!inFolder(from) && !inFolder(to)) return other_->rename(from, to);
  if (!inFolder(from) || !inFolder(to)) return false;  // no moves across the folder's edge
  std::string bytes;
  if (!lookup(from, &bytes)) return false;
  if (from == to) return true;
  // Storing comes before dropping the source, so after a refused write the bytes are still under
  // from and the rename can be tried again.
  if (!store(to, bytes)) {
    errno = ENOSPC;  // what a refused storage write is, as the log and the notice say it
    return false;
  }
  drop(from);
  return true;
}

bool StorageFileIO::remove(const std::string& path) {
  if (!inFolder(path)) return other_->remove(path);
  drop(path);
  return true;
}

bool StorageFileIO::exists(const std::string& path) {
  if (isFolder(path)) return true;
  if (!inFolder(path)) return other_->exists(path);
  std::string bytes;
  return lookup(path, &bytes);
}

// A folder inside the save folder is only a part of its files' keys: nothing to make or sync.
bool StorageFileIO::syncDirectory(const std::string& dir) {
  return isFolder(dir) || inFolder(dir) || other_->syncDirectory(dir);
}

bool StorageFileIO::makeDirectories(const std::string& dir) {
  return isFolder(dir) || inFolder(dir) || other_->makeDirectories(dir);
}

bool StorageFileIO::listDirectory(const std::string& dir, std::vector<std::string>* names) {
  names->clear();
  if (!isFolder(dir) && !inFolder(dir)) return other_->listDirectory(dir, names);
  std::string base = dir;
  while (base.size() > 1 && base.back() == '/') base.pop_back();
  base += "/";
  std::vector<std::string> keys;
  if (!storage_->list(keyFor(base), &keys)) return false;
  std::set<std::string> paths;
  // Strips the key prefix so that stored keys compare as paths with local_ and unrenamed_:
  // "tidelark:/save/a" becomes "/save/a".
  const size_t prefix = keyFor("").size();
  for (const std::string& key : keys)
    if (key.size() > prefix) paths.insert(key.substr(prefix));
  // This tab's own files over the storage's, and the files written but not yet renamed.
  for (const auto& [path, bytes] : local_) {
    // A removed file is erased from the set, which hides the copy the storage still lists.
    if (bytes)
      paths.insert(path);
    else
      paths.erase(path);
  }
  for (const auto& entry : unrenamed_) paths.insert(entry.first);
  std::set<std::string> found;
  for (const std::string& path : paths) {
    // The local and unrenamed entries were added without regard to dir, so paths outside it are
    // skipped here. With base "/save/", the path "/save/log/a.txt" yields "log", and the set keeps
    // that name once however many files share it.
    if (path.size() <= base.size() || path.compare(0, base.size(), base) != 0) continue;
    // A deeper file shows its first folder, as a directory listing would.
    found.insert(path.substr(base.size(), path.find('/', base.size()) - base.size()));
  }
  names->assign(found.begin(), found.end());
  return true;
}

}  // namespace tl::engine
