// All file calls of the engine go through this small interface so tests can fail any of them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace tl::engine {

/// What reading a file found: a missing file is not an unreadable one.
enum class ReadStatus { Ok, Missing, Unreadable, NotAFile, TooLarge };
/// Failed: the lock file cannot be opened or locked (a folder or link in its place, no
/// permission; errno says why); Unsupported: the file system has no locks at all.
enum class LockStatus { Acquired, Busy, Failed, Unsupported };

class FileIO {
 public:
  virtual ~FileIO() = default;
  /// Whole file into out; false when it cannot be opened or read.
  virtual bool readFile(const std::string& path, std::vector<uint8_t>* out) = 0;
  /// Like readFile, but fails (out empty) when the file is larger than maxBytes; the system
  /// implementation never reads more than that, so a huge file cannot exhaust memory.
  virtual bool readFileUpTo(const std::string& path, std::vector<uint8_t>* out, size_t maxBytes);
  /// readFileUpTo that says why it failed; *error (if given) gets errno for Unreadable.
  virtual ReadStatus readFileStatus(const std::string& path, std::vector<uint8_t>* out,
                                    size_t maxBytes, int* error);
  /// Opens for writing (create or truncate); returns a descriptor >= 0, or -1.
  virtual int openForWrite(const std::string& path) = 0;
  /// Creates a new file for writing; -1 when anything at all exists under that name.
  virtual int createExclusive(const std::string& path);
  /// Opens (creating) path and takes an exclusive lock on it without waiting; on Acquired
  /// *fd is the descriptor whose close() releases the lock. Never follows a link at path.
  virtual LockStatus lockExclusive(const std::string& path, int* fd);
  /// True while the file open on fd is still the one named path (not deleted, not replaced);
  /// true where the seam has no real files to tell apart.
  virtual bool isOpenAt(int fd, const std::string& path);
  /// Where a write meant for path must go: path itself, or the file a link at path finally
  /// leads to, so that replacing it keeps the link. False (errno set) for a link that leads
  /// nowhere or round in a loop.
  virtual bool followLink(const std::string& path, std::string* target);
  /// Names in dir (no "." or ".."); false when it cannot be listed.
  virtual bool listDirectory(const std::string& dir, std::vector<std::string>* names);
  /// Writes all bytes; false on any short or failed write.
  virtual bool write(int fd, const uint8_t* data, size_t size) = 0;
  virtual bool fsync(int fd) = 0;
  virtual bool close(int fd) = 0;
  virtual bool rename(const std::string& from, const std::string& to) = 0;
  /// True when the path is gone afterwards (also when it never existed).
  virtual bool remove(const std::string& path) = 0;
  virtual bool exists(const std::string& path) = 0;
  /// fsync of a directory, so a rename inside it is durable.
  virtual bool syncDirectory(const std::string& dir) = 0;
  /// mkdir -p.
  virtual bool makeDirectories(const std::string& dir) = 0;
};

/// Passes every call to another FileIO (the system one by default): a base for wrappers that
/// change a few calls, such as tests failing one of them.
class ForwardingFileIO : public FileIO {
 public:
  explicit ForwardingFileIO(FileIO* to = nullptr);
  bool readFile(const std::string& path, std::vector<uint8_t>* out) override;
  bool readFileUpTo(const std::string& path, std::vector<uint8_t>* out, size_t maxBytes) override;
  ReadStatus readFileStatus(const std::string& path, std::vector<uint8_t>* out, size_t maxBytes,
                            int* error) override;
  int openForWrite(const std::string& path) override;
  int createExclusive(const std::string& path) override;
  LockStatus lockExclusive(const std::string& path, int* fd) override;
  bool isOpenAt(int fd, const std::string& path) override;
  bool followLink(const std::string& path, std::string* target) override;
  bool listDirectory(const std::string& dir, std::vector<std::string>* names) override;
  bool write(int fd, const uint8_t* data, size_t size) override;
  bool fsync(int fd) override;
  bool close(int fd) override;
  bool rename(const std::string& from, const std::string& to) override;
  bool remove(const std::string& path) override;
  bool exists(const std::string& path) override;
  bool syncDirectory(const std::string& dir) override;
  bool makeDirectories(const std::string& dir) override;

 protected:
  FileIO& to() { return *to_; }

 private:
  FileIO* to_;
};

/// The POSIX implementation.
FileIO& systemFileIO();
/// The FileIO in use (the system one unless replaced).
FileIO& fileIO();
/// Replaces the FileIO in use (nullptr restores the system one); not owned.
void setFileIO(FileIO* io);

/// Temp files are "<path>.tmp-<pid>-<counter>-<random>".
constexpr const char* kTempFileSuffix = ".tmp";
/// True when name is a temp file of fileName ("player.rec.tmp-12-3-456").
bool isTempFileOf(const std::string& name, const std::string& fileName);
/// Writes text to a new temp file beside path, of a name no one else holds, and syncs it: the
/// first half of every crash-safe write. *temp gets its name; on failure *step names the call
/// that failed and no temp file is left.
bool writeTempBeside(FileIO& io, const std::string& path, const std::string& text,
                     std::string* temp, const char** step);
/// Writes text to path (inside dir, created if needed) aside and renames it over the file, so a
/// kill mid-write leaves the previous file whole; false (and no temp left) on any failure.
bool replaceFile(FileIO& io, const std::string& dir, const std::string& path,
                 const std::string& text);

/// Folder that asset paths ("image/fish1.png") are relative to.
void setAssetRoot(const std::string& dir);
const std::string& assetRoot();
/// Full path of an asset.
std::string assetPath(const std::string& relative);

}  // namespace tl::engine
