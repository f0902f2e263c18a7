// A save folder kept in a key-value storage of strings (the page's saves in IndexedDB), behind the
// engine's FileIO seam; every other path goes to another FileIO (the page's in-memory files).
//
// Implemented: files under the folder as one storage entry each (key prefix + path, one char per
// byte); files open for writing and written-but-not-renamed files in memory, so a rename is the
// one moment a file reaches storage, as durable as the storage's own write; a refused write
// (quota, private mode) fails the rename (errno ENOSPC) and leaves the stored file as it was; the
// sizes of stored files, so the store's limits hold here as on a disk; a tab that does
// not hold the save keeps its writes in its own memory (it plays, but saves nothing); folders
// inside the folder, which exist while they hold a file (made at once, listed from the keys).
// Missing: empty folders as entries, other folders.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/file_io.h"

namespace tl::engine {

/// The string storage under the save folder.
class KeyStorage {
 public:
  virtual ~KeyStorage() = default;
  /// False when the key is absent (or the storage cannot be read).
  virtual bool get(const std::string& key, std::string* value) = 0;
  /// False when the storage refused the value; the old value then stays.
  virtual bool set(const std::string& key, const std::string& value) = 0;
  virtual void remove(const std::string& key) = 0;
  /// Every key that starts with prefix; false when the storage cannot be listed.
  virtual bool list(const std::string& prefix, std::vector<std::string>* keys) = 0;
};

class StorageFileIO final : public FileIO {
 public:
  static constexpr const char* kKeyPrefix = "tidelark:";

  /// folder: the save folder's path ("/save"). storage and other are not owned.
  StorageFileIO(std::string folder, KeyStorage* storage, FileIO* other);

  /// Off: writes stay in this object's memory and storage is never written (a second tab).
  void setSaving(bool on) { saving_ = on; }
  bool saving() const { return saving_; }
  /// The storage key of a path under the folder.
  std::string keyFor(const std::string& path) const { return kKeyPrefix + path; }

  bool readFile(const std::string& path, std::vector<uint8_t>* out) override;
  /// Reports its own sizes: a stored value over maxBytes is TooLarge, not unreadable.
  ReadStatus readFileStatus(const std::string& path, std::vector<uint8_t>* out, size_t maxBytes,
                            int* error) override;
  int openForWrite(const std::string& path) override;
  bool write(int fd, const uint8_t* data, size_t size) override;
  bool fsync(int fd) override;
  bool close(int fd) override;
  bool rename(const std::string& from, const std::string& to) override;
  bool remove(const std::string& path) override;
  bool exists(const std::string& path) override;
  bool syncDirectory(const std::string& dir) override;
  bool makeDirectories(const std::string& dir) override;
  /// The files and folders directly inside a folder under the save folder (or the save folder).
  bool listDirectory(const std::string& dir, std::vector<std::string>* names) override;

 private:
  bool inFolder(const std::string& path) const;
  bool isFolder(const std::string& path) const;
  /// A file under the folder: open-and-closed, this tab's own, then the storage's.
  bool lookup(const std::string& path, std::string* bytes);
  bool store(const std::string& path, const std::string& bytes);
  void drop(const std::string& path);

  std::string folder_;
  KeyStorage* storage_;
  FileIO* other_;
  bool saving_ = true;
  // Descriptors of files open for writing; numbered high, clear of the other FileIO's.
  std::map<int, std::pair<std::string, std::string>> open_;
  int nextFd_ = 1 << 20;
  std::map<std::string, std::string> unrenamed_;  // written and closed, not yet renamed
  // This tab's own files when it does not save: a value, or nullopt for removed.
  std::map<std::string, std::optional<std::string>> local_;
};

}  // namespace tl::engine
