// POSIX file calls behind the FileIO seam, and the asset root.
#include "engine/core/file_io.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <random>

namespace tl::engine {

namespace {

// Retries when a signal interrupts the open and leaves errno from the last failure for the caller.
// O_CLOEXEC keeps descriptors, including a held lock, from passing to programs started by exec.
int openRetrying(const char* path, int flags, mode_t mode = 0) {
  int fd;
  do {
    fd = ::open(path, flags | O_CLOEXEC, mode);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

// On Linux the descriptor is released even when close reports EINTR, so it must not be retried.
bool closeOnce(int fd) {
  return ::close(fd) == 0 || errno == EINTR;
}

// stat follows symbolic links, so a link to a directory counts as one.
bool isDirectory(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Reads an open descriptor: only a regular file, and never more than maxBytes.
ReadStatus readOpen(int fd, std::vector<uint8_t>* out, size_t maxBytes, int* error) {
  struct stat st;
  if (::fstat(fd, &st) != 0) {
    if (error) *error = errno;
    return ReadStatus::Unreadable;
  }
  if (!S_ISREG(st.st_mode)) return ReadStatus::NotAFile;
  // Refuses by the reported size before reading anything: with maxBytes 100, a file of 101 bytes
  // stops here.
  if (static_cast<uint64_t>(st.st_size) > maxBytes) return ReadStatus::TooLarge;
  out->reserve(static_cast<size_t>(st.st_size));
  uint8_t buf[16384];
  for (;;) {
    // A read may return fewer bytes than asked for, so only a result of 0 marks the end of the
    // file.
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      if (error) *error = errno;
      return ReadStatus::Unreadable;
    }
    if (n == 0) return ReadStatus::Ok;
    // The file may grow while we read it; never hold more than asked for.
    if (out->size() + static_cast<size_t>(n) > maxBytes) return ReadStatus::TooLarge;
    out->insert(out->end(), buf, buf + n);
  }
}

// Keeps no state of its own, so one shared instance serves all callers. Failing calls leave their
// reason in errno, which writeTempBeside relies on.
class PosixFileIO final : public FileIO {
 public:
  bool readFile(const std::string& path, std::vector<uint8_t>* out) override {
    // The three read methods share one path that ends in readFileStatus; SIZE_MAX stands for no
    // limit.
    return readFileUpTo(path, out, SIZE_MAX);
  }

  bool readFileUpTo(const std::string& path, std::vector<uint8_t>* out, size_t maxBytes) override {
    return readFileStatus(path, out, maxBytes, nullptr) == ReadStatus::Ok;
  }

  ReadStatus readFileStatus(const std::string& path, std::vector<uint8_t>* out, size_t maxBytes,
                            int* error) override {
    out->clear();
    // Non-blocking, so a FIFO planted under a save name cannot hang start-up; it is refused
    // below as not a regular file (for which the flag changes nothing).
    int fd = openRetrying(path.c_str(), O_RDONLY | O_NONBLOCK);
    if (fd < 0) {
      if (error) *error = errno;
      // ENOTDIR means that a parent in the path is not a directory, so the file cannot exist
      // either.
      if (errno == ENOENT || errno == ENOTDIR) return ReadStatus::Missing;
      return errno == EISDIR ? ReadStatus::NotAFile : ReadStatus::Unreadable;
    }
    ReadStatus status = readOpen(fd, out, maxBytes, error);
    closeOnce(fd);
    // Drops partly read data, so a caller never mistakes it for the whole file.
    if (status != ReadStatus::Ok) out->clear();
    return status;
  }

  // O_TRUNC empties an existing file at once, before the first write; replaceFile avoids that by
  // writing a temporary file.
  int openForWrite(const std::string& path) override {
    return openRetrying(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  }

  // An existing name fails with EEXIST, which writeTempBeside takes as the sign to try another
  // name.
  int createExclusive(const std::string& path) override {
    return openRetrying(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW, 0644);
  }

  // On Acquired the caller owns *fd and holds the lock until it is closed; every other result
  // leaves *fd at -1. The file is opened without O_TRUNC, so a failed attempt does not wipe its
  // contents.
  LockStatus lockExclusive(const std::string& path, int* fd) override {
    *fd = -1;
    int f = openRetrying(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK, 0644);
    if (f < 0) return LockStatus::Failed;
    struct stat st;
    if (::fstat(f, &st) != 0 || !S_ISREG(st.st_mode)) {  // a FIFO or device is no lock file
      closeOnce(f);
      errno = EINVAL;
      return LockStatus::Failed;
    }
    int rc;
    do {
      // LOCK_NB makes a held lock return at once instead of waiting. flock locks belong to the
      // open file, so a second open in the same process is refused too.
      rc = ::flock(f, LOCK_EX | LOCK_NB);
    } while (rc != 0 && errno == EINTR);
    if (rc == 0) {
      *fd = f;
      return LockStatus::Acquired;
    }
    // Saved because close may change errno, which the tests below and the caller still need.
    const int error = errno;
    closeOnce(f);
    errno = error;
    if (error == EWOULDBLOCK) return LockStatus::Busy;
    // These errors mean that locking is not available here, as opposed to a lock that somebody
    // else holds.
    if (error == ENOLCK || error == EOPNOTSUPP || error == ENOSYS) return LockStatus::Unsupported;
    return LockStatus::Failed;
  }

  // Compares device and inode, so a file deleted and recreated under the same name gives false,
  // even though the old descriptor still works. lstat makes a symbolic link at the path count as a
  // different file.
  bool isOpenAt(int fd, const std::string& path) override {
    struct stat open, named;
    if (::fstat(fd, &open) != 0 || ::lstat(path.c_str(), &named) != 0) return false;
    return open.st_dev == named.st_dev && open.st_ino == named.st_ino && open.st_nlink > 0;
  }

  // Renaming onto a symbolic link replaces the link itself, so a caller that wants to keep it
  // needs the target. A path that is missing or not a link comes back unchanged with true; a
  // dangling link gives false.
  bool followLink(const std::string& path, std::string* target) override {
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) {
      *target = path;
      return true;
    }
    char* real = ::realpath(path.c_str(), nullptr);
    if (!real) return false;
    *target = real;
    // realpath allocated this buffer with malloc, so it is released with free once copied.
    std::free(real);
    return true;
  }

  bool listDirectory(const std::string& dir, std::vector<std::string>* names) override {
    names->clear();
    DIR* d = ::opendir(dir.empty() ? "." : dir.c_str());
    if (!d) return false;
    while (const dirent* e = ::readdir(d)) {
      const std::string name = e->d_name;
      if (name != "." && name != "..") names->push_back(name);
    }
    ::closedir(d);
    return true;
  }

  // Continues after short writes: if 4 of 10 bytes are taken, the next pass offers the other 6. On
  // false, some of the data may already be in the file.
  bool write(int fd, const uint8_t* data, size_t size) override {
    while (size > 0) {
      ssize_t n = ::write(fd, data, size);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return false;  // 0 would loop for ever
      data += n;
      size -= static_cast<size_t>(n);
    }
    return true;
  }

  bool fsync(int fd) override {
    int rc;
    do {
      rc = ::fsync(fd);
    } while (rc != 0 && errno == EINTR);
    return rc == 0;
  }

  bool close(int fd) override { return closeOnce(fd); }

  bool rename(const std::string& from, const std::string& to) override {
    return ::rename(from.c_str(), to.c_str()) == 0;
  }

  // A file that is already gone counts as removed, so cleaning up twice does no harm.
  bool remove(const std::string& path) override {
    return ::unlink(path.c_str()) == 0 || errno == ENOENT;
  }

  // access follows links, so a dangling link counts as not existing.
  bool exists(const std::string& path) override { return ::access(path.c_str(), F_OK) == 0; }

  // Syncing a file does not store its directory entry; a rename needs this second sync to last
  // through a power loss.
  bool syncDirectory(const std::string& dir) override {
    int fd = openRetrying(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY);
    if (fd < 0) return false;
    int rc;
    do {
      rc = ::fsync(fd);
    } while (rc != 0 && errno == EINTR);
    // Some filesystems cannot sync a directory at all; their renames are as durable as they get.
    bool ok = rc == 0 || errno == EINVAL || errno == ENOTSUP;
    // Comes after ok is computed, because close may overwrite the errno it reads.
    closeOnce(fd);
    return ok;
  }

  // Creates each leading part in turn: "/a/b" skips the empty part, then makes "/a" and "/a/b".
  bool makeDirectories(const std::string& dir) override {
    if (dir.empty()) return false;
    std::string path;
    size_t pos = 0;
    while (pos <= dir.size()) {
      size_t slash = dir.find('/', pos);
      if (slash == std::string::npos) slash = dir.size();
      path = dir.substr(0, slash);
      pos = slash + 1;
      if (path.empty()) continue;  // leading '/'
      // EEXIST is also what mkdir reports for a plain file of that name, hence the isDirectory
      // check at the end.
      if (::mkdir(path.c_str(), 0755) != 0 && errno != EEXIST) return false;
    }
    return isDirectory(dir);
  }
};

FileIO* gFileIO = nullptr;
std::string gAssetRoot;

}  // namespace

// Fallback for implementations without a limit of their own: the whole file is read first, so the
// limit bounds the result, not the memory used on the way.
bool FileIO::readFileUpTo(const std::string& path, std::vector<uint8_t>* out, size_t maxBytes) {
  if (!readFile(path, out)) return false;
  if (out->size() <= maxBytes) return true;
  out->clear();
  return false;
}

// A name no other writer, earlier crash or stale entry can hold: pid, a counter and a random
// number, created with O_EXCL so even a collision is refused rather than shared.
bool writeTempBeside(FileIO& io, const std::string& path, const std::string& text,
                     std::string* temp, const char** step) {
  static unsigned counter = 0;
  static std::minstd_rand random{std::random_device{}()};
  int fd = -1;
  // Only a name already taken is worth another try, up to eight in all; other errors end the loop.
  for (int attempt = 0; attempt < 8 && fd < 0; ++attempt) {
    *temp = path + kTempFileSuffix + "-" + std::to_string(::getpid()) + "-" +
            std::to_string(++counter) + "-" + std::to_string(random());
    fd = io.createExclusive(*temp);
    if (fd < 0 && errno != EEXIST) break;
  }
  *step = nullptr;
  if (fd < 0) {
    *step = "create temp file";
    return false;  // errno from the create
  }
  // The data is synced before the caller renames the file; otherwise a crash could leave the final
  // name on incomplete contents.
  if (!io.write(fd, reinterpret_cast<const uint8_t*>(text.data()), text.size())) {
    *step = "write temp file";
  } else if (!io.fsync(fd)) {
    *step = "sync temp file";
  }
  // Taken before close and remove, which may both change errno.
  int error = *step ? errno : 0;
  // Closes even after a failed step, so the descriptor does not leak; a close error is reported
  // only when nothing failed earlier.
  const bool closed = io.close(fd);
  if (!*step && !closed) {
    *step = "close temp file";
    error = errno;
  }
  if (*step) {
    io.remove(*temp);
    errno = error;  // the caller reads why the step failed, not how the cleaning went
  }
  return !*step;
}

// The temporary file lies beside the target, so the rename stays within one directory and swaps
// the contents in one step. A failure before the rename leaves the old file untouched.
bool replaceFile(FileIO& io, const std::string& dir, const std::string& path,
                 const std::string& text) {
  std::string temp;
  const char* step = nullptr;
  if (!io.makeDirectories(dir) || !writeTempBeside(io, path, text, &temp, &step)) return false;
  if (!io.rename(temp, path)) {
    io.remove(temp);
    return false;
  }
  // False here means only that the directory sync failed: the new file already has its final name.
  return io.syncDirectory(dir);
}

// Can tell only Missing from Unreadable: a file that is too large also comes back as Unreadable,
// and *error stays 0.
ReadStatus FileIO::readFileStatus(const std::string& path, std::vector<uint8_t>* out,
                                  size_t maxBytes, int* error) {
  if (error) *error = 0;
  if (readFileUpTo(path, out, maxBytes)) return ReadStatus::Ok;
  return exists(path) ? ReadStatus::Unreadable : ReadStatus::Missing;
}

int FileIO::createExclusive(const std::string& path) {
  return exists(path) ? -1 : openForWrite(path);
}

LockStatus FileIO::lockExclusive(const std::string&, int* fd) {
  *fd = -1;
  return LockStatus::Unsupported;
}

bool FileIO::isOpenAt(int, const std::string&) {
  return true;
}

bool FileIO::followLink(const std::string& path, std::string* target) {
  *target = path;
  return true;
}

bool FileIO::listDirectory(const std::string&, std::vector<std::string>* names) {
  names->clear();
  return false;
}

// Matches the names writeTempBeside builds, so the two must change together. For a given fileName
// and suffix, an ending of "-412-1-99" matches, while "-412-1" and "-412-1-99x" do not. The name
// is compared without a directory.
bool isTempFileOf(const std::string& name, const std::string& fileName) {
  const std::string prefix = fileName + kTempFileSuffix + "-";
  if (fileName.empty() || name.compare(0, prefix.size(), prefix) != 0) return false;
  // Three runs of digits joined by '-': pid, counter, random.
  size_t at = prefix.size();
  for (int field = 0; field < 3; ++field) {
    const size_t start = at;
    while (at < name.size() && name[at] >= '0' && name[at] <= '9') ++at;
    if (at == start) return false;
    // Steps over the '-' after the first two numbers; the third must end the name, which the final
    // return checks.
    if (field < 2 && (at >= name.size() || name[at++] != '-')) return false;
  }
  return at == name.size();
}

// Built on first use, so it also works when called while other static objects are being
// initialised.
FileIO& systemFileIO() {
  static PosixFileIO io;
  return io;
}

// Passes calls on unchanged, so a subclass overrides only those it wants to alter. The target's
// internal calls do not come back here: overriding readFile alone does not affect readFileStatus.
ForwardingFileIO::ForwardingFileIO(FileIO* to) : to_(to ? to : &systemFileIO()) {}

bool ForwardingFileIO::readFile(const std::string& path, std::vector<uint8_t>* out) {
  return to_->readFile(path, out);
}
bool ForwardingFileIO::readFileUpTo(const std::string& path, std::vector<uint8_t>* out,
                                    size_t maxBytes) {
  return to_->readFileUpTo(path, out, maxBytes);
}
// Forwarded rather than left to the base version, which would lose NotAFile, TooLarge and the
// error number.
ReadStatus ForwardingFileIO::readFileStatus(const std::string& path, std::vector<uint8_t>* out,
                                            size_t maxBytes, int* error) {
  return to_->readFileStatus(path, out, maxBytes, error);
}
int ForwardingFileIO::openForWrite(const std::string& path) {
  return to_->openForWrite(path);
}
int ForwardingFileIO::createExclusive(const std::string& path) {
  return to_->createExclusive(path);
}
LockStatus ForwardingFileIO::lockExclusive(const std::string& path, int* fd) {
  return to_->lockExclusive(path, fd);
}
bool ForwardingFileIO::isOpenAt(int fd, const std::string& path) {
  return to_->isOpenAt(fd, path);
}
bool ForwardingFileIO::followLink(const std::string& path, std::string* target) {
  return to_->followLink(path, target);
}
bool ForwardingFileIO::listDirectory(const std::string& dir, std::vector<std::string>* names) {
  return to_->listDirectory(dir, names);
}
bool ForwardingFileIO::write(int fd, const uint8_t* data, size_t size) {
  return to_->write(fd, data, size);
}
bool ForwardingFileIO::fsync(int fd) {
  return to_->fsync(fd);
}
bool ForwardingFileIO::close(int fd) {
  return to_->close(fd);
}
bool ForwardingFileIO::rename(const std::string& from, const std::string& to) {
  return to_->rename(from, to);
}
bool ForwardingFileIO::remove(const std::string& path) {
  return to_->remove(path);
}
bool ForwardingFileIO::exists(const std::string& path) {
  return to_->exists(path);
}
bool ForwardingFileIO::syncDirectory(const std::string& dir) {
  return to_->syncDirectory(dir);
}
bool ForwardingFileIO::makeDirectories(const std::string& dir) {
  return to_->makeDirectories(dir);
}

// Looks up the pointer on every call, so setFileIO takes effect from the next call.
FileIO& fileIO() {
  return gFileIO ? *gFileIO : systemFileIO();
}

// Null brings back the system implementation. Only the pointer is kept, so the object must live as
// long as it is set.
void setFileIO(FileIO* io) {
  gFileIO = io;
}

void setAssetRoot(const std::string& dir) {
  gAssetRoot = dir;
}

const std::string& assetRoot() {
  return gAssetRoot;
}

// With root "/data", "a.png" gives "/data/a.png", and a root of "/data/" gives the same. Absolute
// paths, and any path while no root is set, come back unchanged.
std::string assetPath(const std::string& relative) {
  if (gAssetRoot.empty() || (!relative.empty() && relative[0] == '/')) return relative;
  if (gAssetRoot.back() == '/') return gAssetRoot + relative;
  return gAssetRoot + "/" + relative;
}

}  // namespace tl::engine
