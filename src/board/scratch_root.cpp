#include "board/scratch_root.h"

#include <dirent.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <vector>

namespace tl::board {

namespace {

constexpr const char* kPrefix = "tidelark-board-";
constexpr size_t kSuffix = 6;  // mkdtemp's XXXXXX

// Only a folder of ours by name and owner whose lock file can be taken: its server has died.
bool isStale(const std::string& base, const char* name) {
  if (std::strncmp(name, kPrefix, std::strlen(kPrefix)) != 0 ||
      std::strlen(name) != std::strlen(kPrefix) + kSuffix)
    return false;
  const std::string dir = base + "/" + name;
  struct stat st {};
  if (::lstat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid())
    return false;
  const int fd = ::open((dir + "/lock").c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return false;
  const bool free = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
  ::close(fd);
  return free;
}

}  // namespace

ScratchRoot::ScratchRoot(const std::string& base) {
  if (DIR* d = ::opendir(base.c_str())) {
    std::vector<std::string> stale;
    while (const dirent* e = ::readdir(d))
      if (isStale(base, e->d_name)) stale.push_back(base + "/" + e->d_name);
    ::closedir(d);
    for (const std::string& dir : stale) {
      // Its replay may still be running and write as the folder goes: then once more.
      std::error_code ec;
      std::filesystem::remove_all(dir, ec);
      if (ec) std::filesystem::remove_all(dir, ec);
      if (!ec) ++removedStale_;
    }
  }
  // Made under another name and renamed once locked, so no other server's sweep ever sees it
  // without its lock held.
  std::string making = base + "/.tidelark-board-XXXXXX";
  if (!::mkdtemp(making.data())) return;
  const int fd =
      ::open((making + "/lock").c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  const std::string final = base + "/" + kPrefix + making.substr(making.size() - kSuffix);
  if (fd < 0 || ::flock(fd, LOCK_EX | LOCK_NB) != 0 || ::rename(making.c_str(), final.c_str())) {
    if (fd >= 0) ::close(fd);
    std::error_code ec;
    std::filesystem::remove_all(making, ec);
    return;
  }
  lockFd_ = fd;
  path_ = final;
}

ScratchRoot::~ScratchRoot() {
  if (path_.empty()) return;
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
  ::close(lockFd_);
}

}  // namespace tl::board
