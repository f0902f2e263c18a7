// POSIX file calls behind the FileIO seam, and the asset root.
#include "engine/core/file_io.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

namespace tl::engine {

namespace {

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
  if (static_cast<uint64_t>(st.st_size) > maxBytes) return ReadStatus::TooLarge;
  out->reserve(static_cast<size_t>(st.st_size));
  uint8_t buf[16384];
  for (;;) {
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

class PosixFileIO final : public FileIO {
 public:
  bool readFile(const std::string& path, std::vector<uint8_t>* out) override {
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
      if (errno == ENOENT || errno == ENOTDIR) return ReadStatus::Missing;
      return errno == EISDIR ? ReadStatus::NotAFile : ReadStatus::Unreadable;
    }
    ReadStatus status = readOpen(fd, out, maxBytes, error);
    closeOnce(fd);
    if (status != ReadStatus::Ok) out->clear();
    return status;
  }

  int openForWrite(const std::string& path) override {
    return openRetrying(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  }

  int createExclusive(const std::string& path) override {
    return openRetrying(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW, 0644);
  }

  LockStatus lockExclusive(const std::string& path, int* fd) override {
    *fd = -1;
    int f = openRetrying(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW, 0644);
    if (f < 0) return LockStatus::Failed;
    int rc;
    do {
      rc = ::flock(f, LOCK_EX | LOCK_NB);
    } while (rc != 0 && errno == EINTR);
    if (rc == 0) {
      *fd = f;
      return LockStatus::Acquired;
    }
    const bool busy = errno == EWOULDBLOCK;
    closeOnce(f);
    return busy ? LockStatus::Busy : LockStatus::Failed;
  }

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

  bool remove(const std::string& path) override {
    return ::unlink(path.c_str()) == 0 || errno == ENOENT;
  }

  bool exists(const std::string& path) override { return ::access(path.c_str(), F_OK) == 0; }

  bool syncDirectory(const std::string& dir) override {
    int fd = openRetrying(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY);
    if (fd < 0) return false;
    int rc;
    do {
      rc = ::fsync(fd);
    } while (rc != 0 && errno == EINTR);
    // Some filesystems cannot sync a directory at all; their renames are as durable as they get.
    bool ok = rc == 0 || errno == EINVAL || errno == ENOTSUP;
    closeOnce(fd);
    return ok;
  }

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
      if (::mkdir(path.c_str(), 0755) != 0 && errno != EEXIST) return false;
    }
    return isDirectory(dir);
  }
};

FileIO* gFileIO = nullptr;
std::string gAssetRoot;

}  // namespace

bool FileIO::readFileUpTo(const std::string& path, std::vector<uint8_t>* out, size_t maxBytes) {
  if (!readFile(path, out)) return false;
  if (out->size() <= maxBytes) return true;
  out->clear();
  return false;
}

bool replaceFile(FileIO& io, const std::string& dir, const std::string& path,
                 const std::string& text) {
  const std::string temp = path + ".tmp";
  bool ok = io.makeDirectories(dir);
  const int fd = ok ? io.openForWrite(temp) : -1;
  ok = fd >= 0;
  if (ok) {
    ok = io.write(fd, reinterpret_cast<const uint8_t*>(text.data()), text.size()) && io.fsync(fd);
    ok = io.close(fd) && ok;
  }
  ok = ok && io.rename(temp, path) && io.syncDirectory(dir);
  if (!ok) io.remove(temp);
  return ok;
}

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
  return LockStatus::Failed;
}

FileIO& systemFileIO() {
  static PosixFileIO io;
  return io;
}

FileIO& fileIO() {
  return gFileIO ? *gFileIO : systemFileIO();
}

void setFileIO(FileIO* io) {
  gFileIO = io;
}

void setAssetRoot(const std::string& dir) {
  gAssetRoot = dir;
}

const std::string& assetRoot() {
  return gAssetRoot;
}

std::string assetPath(const std::string& relative) {
  if (gAssetRoot.empty() || (!relative.empty() && relative[0] == '/')) return relative;
  if (gAssetRoot.back() == '/') return gAssetRoot + relative;
  return gAssetRoot + "/" + relative;
}

}  // namespace tl::engine
