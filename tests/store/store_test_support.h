// Shared pieces of the store tests: a scratch folder, a FileIO that fails on demand, log capture.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "engine/core/file_io.h"
#include "engine/core/key_value_store.h"
#include "tests/harness/log_capture.h"
#include "tests/harness/scratch_dir.h"

namespace tl::engine {
inline void PrintTo(const KeyValueStore::Entry& e, std::ostream* os) {
  *os << (e.kind == KeyValueStore::Entry::Kind::Boolean ? "bool " : "int ") << e.value;
}
}  // namespace tl::engine

namespace tl::test {

using Entries = std::map<std::string, engine::KeyValueStore::Entry>;

std::string readWholeFile(const std::string& path);
void writeWholeFile(const std::string& path, const std::string& bytes);
/// True when a flush's temp file ("<save>.tmp...") is left in dir.
bool hasTempFiles(const std::string& dir);

/// The names of today's player record: these tests pin its format.
engine::KeyValueStore::Config recordConfig();
/// Its format name, and the header line it gives.
extern const char* const kFormat;
extern const char* const kHeader;
/// A record file around body (header and entry lines) with a correct CRC line.
std::string withCrc(const std::string& body);
/// The store's format functions under kFormat.
std::string serialize(const Entries& entries);
bool parse(const std::string& text, Entries* out, int* badLines);
bool parseDetailed(const std::string& text, Entries* out, engine::KeyValueStore::ParseReport* r);

/// Entry builders for readable tables.
engine::KeyValueStore::Entry intEntry(int v);
engine::KeyValueStore::Entry boolEntry(bool v);

/// True when some line contains every one of the fragments.
bool anyLineHas(const std::vector<std::string>& lines, const std::vector<std::string>& fragments);
/// How many lines contain the fragment.
int countLinesWith(const std::vector<std::string>& lines, const std::string& fragment);
std::string joinLines(const std::vector<std::string>& lines);

/// The file calls a flush makes, by kind.
enum class IoOp { Open, Write, Fsync, Close, Rename, SyncDirectory, Count };
const char* ioOpName(IoOp op);

/// Forwards to the system FileIO, counting calls by kind, and fails the Nth call of one kind.
/// A failed write writes half its bytes first and says ENOSPC, as a full disk would; a failed
/// rename says EROFS; a failed open EACCES; a failed close still
/// releases the descriptor. Reads of chosen file names can be refused with an errno.
class FailingFileIO final : public engine::ForwardingFileIO {
 public:
  /// Fails call number n (1-based) of op from now on; n = 0 fails nothing.
  void failNth(IoOp op, int n);
  /// Fails call number n of op and every one after it (a folder that stays unwritable).
  void failFrom(IoOp op, int n) {
    failNth(op, n);
    sticky_ = true;
  }
  /// Every read of a file with this name (not path) fails with error (EACCES, EIO...).
  void refuseReads(const std::string& fileName, int error) { refused_[fileName] = error; }
  /// Every lock is refused as unsupported (a file system without locks).
  void refuseLocks() { refuseLocks_ = true; }
  void resetCounts() { calls_.fill(0); }
  int calls(IoOp op) const { return calls_[static_cast<size_t>(op)]; }
  /// Every write-side call in order, file names only ("rename player.rec.tmp player.rec").
  std::vector<std::string> takeTrace();

  engine::ReadStatus readFileStatus(const std::string& path, std::vector<uint8_t>* out,
                                    size_t maxBytes, int* error) override;
  int openForWrite(const std::string& path) override;
  int createExclusive(const std::string& path) override;
  engine::LockStatus lockExclusive(const std::string& path, int* fd) override;
  bool write(int fd, const uint8_t* data, size_t size) override;
  bool fsync(int fd) override;
  bool close(int fd) override;
  bool rename(const std::string& from, const std::string& to) override;
  bool remove(const std::string& path) override;
  bool syncDirectory(const std::string& dir) override;

 private:
  bool shouldFail(IoOp op);
  std::array<int, static_cast<size_t>(IoOp::Count)> calls_{};
  void note(const std::string& what, const std::string& path, const std::string& to = "");
  std::vector<std::string> trace_;
  std::map<std::string, int> refused_;
  IoOp failOp_ = IoOp::Open;
  int failAt_ = 0;
  bool sticky_ = false;
  bool refuseLocks_ = false;
};

/// Runs body as a user without privileges: in a child that drops to "nobody" when the suite
/// runs as root (who reads and writes whatever the mode bits say), in this process otherwise.
/// The folder dir and all in it are handed to that user first. Failures of the body fail the
/// calling test.
void runUnprivileged(const std::string& dir, const std::function<void()>& body);

/// Installs a FileIO for a scope.
class ScopedFileIO {
 public:
  explicit ScopedFileIO(engine::FileIO* io) { engine::setFileIO(io); }
  ~ScopedFileIO() { engine::setFileIO(nullptr); }
};

}  // namespace tl::test
