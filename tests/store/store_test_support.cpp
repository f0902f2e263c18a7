/*
 * Gives the store tests their record files, their log matching and a file layer that fails on
 * request. The text helpers tie the store's format functions to one fixed format name, and withCrc
 * builds a record without going through the serializer. In FailingFileIO, a call that can be
 * failed is noted in the trace, counted by shouldFail and then either failed or forwarded to the
 * real layer. The failure must therefore be set before the flush it is meant for, and the trace
 * read afterwards.
 */
#include "tests/store/store_test_support.h"

#include <errno.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/core/crc32.h"

namespace tl::test {

// A missing file gives an empty string, the same as an empty one.
std::string readWholeFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

void writeWholeFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// With the error code overload, a folder that cannot be opened yields no entries, and the answer
// is false. The suffix is searched for anywhere in the name because a unique tail follows it.
bool hasTempFiles(const std::string& dir) {
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator(dir, ec))
    if (e.path().filename().string().find(engine::kTempFileSuffix) != std::string::npos)
      return true;
  return false;
}

int countLinesWith(const std::vector<std::string>& lines, const std::string& fragment) {
  int n = 0;
  for (const std::string& l : lines) n += l.find(fragment) != std::string::npos;
  return n;
}

const char* const kFormat = "tidelark-record";
// Repeats the format name by hand, so the two constants must change together.
const char* const kHeader = "tidelark-record 1\n";

engine::KeyValueStore::Config recordConfig() {
  engine::KeyValueStore::Config c;
  c.formatName = kFormat;
  // Tests spell out this name and its .bak and .tmp forms in paths and expected traces, so
  // renaming it means changing those too.
  c.fileName = "player.rec";
  c.folderName = "tidelark";
  c.folderEnv = "TIDELARK_SAVE_DIR";
  return c;
}

std::string withCrc(const std::string& body) {
  // Needs 14 bytes: "crc ", eight digits, the newline and the terminating NUL. The zero padding
  // matters, as the parser refuses a checksum of seven digits.
  char line[16];
  std::snprintf(line, sizeof line, "crc %08x\n",
                static_cast<unsigned>(engine::crc32(body.data(), body.size())));
  return body + line;
}

std::string serialize(const Entries& entries) {
  return engine::KeyValueStore::serialize(entries, kFormat);
}

bool parse(const std::string& text, Entries* out, int* badLines) {
  return engine::KeyValueStore::parse(text, kFormat, out, badLines);
}

bool parseDetailed(const std::string& text, Entries* out, engine::KeyValueStore::ParseReport* r) {
  return engine::KeyValueStore::parseDetailed(text, kFormat, out, r);
}

engine::KeyValueStore::Entry intEntry(int v) {
  return {engine::KeyValueStore::Entry::Kind::Integer, v};
}

engine::KeyValueStore::Entry boolEntry(bool v) {
  return {engine::KeyValueStore::Entry::Kind::Boolean, v ? 1 : 0};
}

// The fragments may come in any order but must share one line; pieces spread over several lines do
// not match.
bool anyLineHas(const std::vector<std::string>& lines, const std::vector<std::string>& fragments) {
  for (const std::string& line : lines) {
    bool all = true;
    for (const std::string& f : fragments) all = all && line.find(f) != std::string::npos;
    if (all) return true;
  }
  return false;
}

std::string joinLines(const std::vector<std::string>& lines) {
  std::string out;
  for (const std::string& l : lines) out += "  " + l + "\n";
  return out.empty() ? "  (no log lines)\n" : out;
}

void runUnprivileged(const std::string& dir, const std::function<void()>& body) {
  if (::geteuid() != 0) {
    body();
    return;
  }
  constexpr uid_t kNobody = 65534;
  // The iterator below does not visit the folder itself, so it is handed over separately. lchown
  // changes a symbolic link and not its target.
  ASSERT_EQ(::chown(dir.c_str(), kNobody, kNobody), 0);
  for (const auto& e : std::filesystem::recursive_directory_iterator(dir))
    ASSERT_EQ(::lchown(e.path().c_str(), kNobody, kNobody), 0) << e.path();
  // Output still buffered at the fork would be copied into the child and printed twice.
  std::fflush(nullptr);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // Groups go first and the user id last, because after setuid the process no longer has the
    // right to change its groups.
    const bool dropped = ::setgroups(0, nullptr) == 0 && ::setgid(kNobody) == 0 &&
                         ::setuid(kNobody) == 0 && ::geteuid() == kNobody;
    if (!dropped) {
      std::fprintf(stderr, "could not drop to user %u\n", static_cast<unsigned>(kNobody));
      ::_exit(2);
    }
    body();
    // _exit skips the stdio flush, so it is done by hand. It also keeps the child from returning
    // into the test runner and running the remaining tests. The child's failures exist only in its
    // own memory, so the exit code carries them to the parent.
    std::fflush(nullptr);
    ::_exit(::testing::Test::HasFailure() ? 1 : 0);
  }
  int status = 0;
  // A signal can interrupt the wait, which is then simply repeated.
  while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  // A child killed by a signal has not exited normally, so a crash in the body fails the test too.
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
      << "the unprivileged child failed (status " << status << "); its output is above";
}

const char* ioOpName(IoOp op) {
  switch (op) {
    case IoOp::Open:
      return "open";
    case IoOp::Write:
      return "write";
    case IoOp::Fsync:
      return "fsync";
    case IoOp::Close:
      return "close";
    case IoOp::Rename:
      return "rename";
    case IoOp::SyncDirectory:
      return "syncDirectory";
    case IoOp::Count:
      break;
  }
  return "?";
}

// Calls are counted from construction or the last resetCounts, not from here: after three writes,
// asking for write 2 to fail comes too late.
void FailingFileIO::failNth(IoOp op, int n) {
  failOp_ = op;
  failAt_ = n;
}

std::vector<std::string> FailingFileIO::takeTrace() {
  std::vector<std::string> out;
  out.swap(trace_);
  return out;
}

void FailingFileIO::note(const std::string& what, const std::string& path, const std::string& to) {
  // A temp file's unique tail (pid, counter, random) is left out so traces compare.
  auto base = [](const std::string& p) {
    std::string name = std::filesystem::path(p).filename().string();
    size_t tmp = name.find(engine::kTempFileSuffix);
    // Keeps the four characters of ".tmp" and cuts the rest: for "player.rec.tmp" plus a tail, the
    // suffix is found at 10 and the first 14 characters stay.
    return tmp == std::string::npos ? name : name.substr(0, tmp + 4);
  };
  trace_.push_back(what + (path.empty() ? "" : " " + base(path)) +
                   (to.empty() ? "" : " " + base(to)));
}

bool FailingFileIO::shouldFail(IoOp op) {
  // Counts before comparing, so numbering starts at 1 and failed calls count as well. With failAt_
  // 2, only the second call fails, or the second and all later ones when sticky_ is set.
  int n = ++calls_[static_cast<size_t>(op)];
  return failAt_ > 0 && op == failOp_ && (sticky_ ? n >= failAt_ : n == failAt_);
}

engine::ReadStatus FailingFileIO::readFileStatus(const std::string& path, std::vector<uint8_t>* out,
                                                 size_t maxBytes, int* error) {
  auto it = refused_.find(std::filesystem::path(path).filename().string());
  // A refused name that does not exist goes to the real layer, so an absent file is not reported
  // as unreadable.
  if (it != refused_.end() && to().exists(path)) {
    out->clear();
    if (error) *error = it->second;
    return engine::ReadStatus::Unreadable;
  }
  return to().readFileStatus(path, out, maxBytes, error);
}

int FailingFileIO::createExclusive(const std::string& path) {
  // Noted before the failure check, so a failed call shows in the trace too. openForWrite shares
  // this name and the same counter.
  note("open", path);
  if (shouldFail(IoOp::Open)) {
    errno = EACCES;
    return -1;
  }
  return to().createExclusive(path);
}

engine::LockStatus FailingFileIO::lockExclusive(const std::string& path, int* fd) {
  if (refuseLocks_) {
    *fd = -1;
    return engine::LockStatus::Unsupported;
  }
  return to().lockExclusive(path, fd);
}

int FailingFileIO::openForWrite(const std::string& path) {
  note("open", path);
  if (shouldFail(IoOp::Open)) return -1;
  return to().openForWrite(path);
}

bool FailingFileIO::write(int fd, const uint8_t* data, size_t size) {
  note("write", "");
  if (shouldFail(IoOp::Write)) {
    to().write(fd, data, size / 2);
    // Set after the half write, which could itself change errno.
    errno = ENOSPC;
    return false;
  }
  return to().write(fd, data, size);
}

bool FailingFileIO::fsync(int fd) {
  note("fsync", "");
  if (shouldFail(IoOp::Fsync)) return false;
  return to().fsync(fd);
}

bool FailingFileIO::close(int fd) {
  note("close", "");
  // The real close comes first so that a simulated failure leaks no descriptor. Below, shouldFail
  // stands left of the && so the call is counted even if the real close failed.
  bool ok = to().close(fd);
  return !shouldFail(IoOp::Close) && ok;
}

// The second parameter is not called "to" because that would hide the to() used for forwarding. A
// simulated failure leaves both names as they were.
bool FailingFileIO::rename(const std::string& from, const std::string& target) {
  note("rename", from, target);
  if (shouldFail(IoOp::Rename)) {
    errno = EROFS;
    return false;
  }
  return to().rename(from, target);
}

bool FailingFileIO::remove(const std::string& path) {
  // Removal is traced but cannot be made to fail, so the store's cleanup after another failure
  // still reaches the disk.
  note("remove", path);
  return to().remove(path);
}

bool FailingFileIO::syncDirectory(const std::string& dir) {
  note("syncDirectory", "");
  if (shouldFail(IoOp::SyncDirectory)) return false;
  return to().syncDirectory(dir);
}

}  // namespace tl::test
