// The store: access, loading with fallback, the crash-safe flush, and where saves live.
//
// Sections: [store] access and configuration; [load]; [flush]; [location].
#include "engine/core/key_value_store.h"

#include <errno.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "engine/core/file_io.h"
#include "engine/core/log.h"

namespace tl::engine {

// ---------------------------------------------------------------------------------------------
// [store]

KeyValueStore::KeyValueStore(Config config) : config_(std::move(config)) {}

KeyValueStore& KeyValueStore::getInstance() {
  static KeyValueStore store{Config{}};
  return store;
}

void KeyValueStore::configure(Config config) {
  config_ = std::move(config);
}

void KeyValueStore::adoptDirectory(const std::string& dir) {
  dir_ = dir;
  blockedReason_.clear();  // a block belongs to the folder it was found in
  flushProblem_.clear();
  saveCheck_ = nullptr;  // and so does the check of its lock
  saidBlocked_ = false;
  saidNoBackup_ = false;
  saidFlushFailed_ = false;
  entries_.clear();
  dirty_ = false;
}

void KeyValueStore::setDirectory(const std::string& dir) {
  adoptDirectory(dir);
  reload();
}

std::string KeyValueStore::savePath() const {
  const std::string& dir =
      dir_.empty() ? defaultSaveDirectory(config_.folderName, config_.folderEnv) : dir_;
  if (!dir.empty() && dir.back() == '/') return dir + config_.fileName;
  return dir + "/" + config_.fileName;
}

std::string KeyValueStore::backupPath() const {
  return savePath() + kBackupSuffix;
}

int KeyValueStore::getIntegerForKey(const std::string& key, int defaultValue) const {
  auto it = entries_.find(key);
  return it == entries_.end() ? defaultValue : it->second.value;
}

bool KeyValueStore::getBoolForKey(const std::string& key, bool defaultValue) const {
  auto it = entries_.find(key);
  return it == entries_.end() ? defaultValue : it->second.value != 0;
}

namespace {

bool storeEntry(KeyValueStore::Entries* entries, const std::string& key, KeyValueStore::Entry entry,
                const std::string& prefix) {
  if (!KeyValueStore::isValidKey(key)) {
    logAt(LogLevel::Warn, "%s: key \"%.80s\" is not a valid name, value not stored", prefix.c_str(),
          key.c_str());
    return false;
  }
  auto [it, added] = entries->try_emplace(key, entry);
  if (!added && it->second == entry) return false;
  it->second = entry;
  return true;
}

}  // namespace

void KeyValueStore::setIntegerForKey(const std::string& key, int value) {
  if (storeEntry(&entries_, key, Entry{Entry::Kind::Integer, value}, config_.logPrefix))
    dirty_ = true;
}

void KeyValueStore::setBoolForKey(const std::string& key, bool value) {
  if (storeEntry(&entries_, key, Entry{Entry::Kind::Boolean, value ? 1 : 0}, config_.logPrefix))
    dirty_ = true;
}

void KeyValueStore::clearMemory() {
  entries_.clear();
  dirty_ = false;
}

void KeyValueStore::blockSaving(const std::string& reason) {
  if (!blockedReason_.empty()) return;
  blockedReason_ = reason;
  logAt(LogLevel::Warn, "%s: %s; playing on without saving, %s is left as it is",
        config_.logPrefix.c_str(), reason.c_str(), savePath().c_str());
  saidBlocked_ = true;
}

// ---------------------------------------------------------------------------------------------
// [load]

namespace {

enum class FileState { Missing, Damaged, Good, Unreadable, NotAFile };

struct ReadOutcome {
  FileState state = FileState::Missing;
  KeyValueStore::ParseReport report;  // report.problem says why the file is not Good
};

// Reads and parses one record file.
ReadOutcome readRecord(const std::string& path, const std::string& formatName,
                       KeyValueStore::Entries* out) {
  out->clear();
  ReadOutcome r;
  std::vector<uint8_t> bytes;
  int error = 0;
  switch (fileIO().readFileStatus(path, &bytes, KeyValueStore::kMaxFileBytes, &error)) {
    case ReadStatus::Missing:
      return r;
    case ReadStatus::Unreadable:
      r.state = FileState::Unreadable;
      r.report.problem = error ? std::strerror(error) : "read failed";
      return r;
    case ReadStatus::NotAFile:
      r.state = FileState::NotAFile;
      r.report.problem = "not a file";
      return r;
    case ReadStatus::TooLarge:
      r.state = FileState::Damaged;
      r.report.problem = "too large";
      return r;
    case ReadStatus::Ok:
      break;
  }
  std::string text(bytes.begin(), bytes.end());
  r.state = KeyValueStore::parseDetailed(text, formatName, out, &r.report) ? FileState::Good
                                                                           : FileState::Damaged;
  return r;
}

// A file that is there but that this process cannot use as a file: it must not be replaced.
bool untouchable(FileState s) {
  return s == FileState::Unreadable || s == FileState::NotAFile;
}

void logLoadedFile(const std::string& prefix, const char* which,
                   const KeyValueStore::ParseReport& report) {
  if (report.badLines > 0)
    logAt(LogLevel::Warn,
          "%s: %s file has %d malformed line%s (first at line %d), skipped; other entries kept",
          prefix.c_str(), which, report.badLines, report.badLines == 1 ? "" : "s",
          report.firstBadLine);
  if (report.duplicateKeys > 0)
    logAt(LogLevel::Warn, "%s: %s file has %d repeated key%s (first %s), the last one kept",
          prefix.c_str(), which, report.duplicateKeys, report.duplicateKeys == 1 ? "" : "s",
          report.firstDuplicate.c_str());
}

// which: "save file" or "backup".
std::string describe(const std::string& which, const ReadOutcome& r) {
  switch (r.state) {
    case FileState::Missing:
      return which + " missing";
    case FileState::Damaged:
      return which + " damaged (" + r.report.problem + ")";
    case FileState::Unreadable:
      return which + " cannot be read (" + r.report.problem + ")";
    case FileState::NotAFile:
      return which + " name is taken by a folder or other non-file";
    case FileState::Good:
      break;
  }
  return which + " good";
}

// The file the record is read from and written to. A save that is a link keeps its link: the
// record, its backup and its temp files live beside the file the link leads to.
bool recordFile(const std::string& save, std::string* file, std::string* why) {
  errno = 0;
  if (fileIO().followLink(save, file)) return true;
  *why = std::string("save file is a link that leads nowhere (") +
         std::strerror(errno ? errno : ENOENT) + ")";
  return false;
}

std::string folderOf(const std::string& file) {
  const size_t slash = file.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : file.substr(0, slash);
}

}  // namespace

void KeyValueStore::reload() {
  if (dir_.empty()) dir_ = defaultSaveDirectory(config_.folderName, config_.folderEnv);
  entries_.clear();
  dirty_ = false;
  const std::string& prefix = config_.logPrefix;
  Entries loaded;
  std::string file, why;
  if (!recordFile(savePath(), &file, &why)) {
    // Where the link should lead is unknown: never write, and fall back as for a damaged save.
    const bool fromBackup =
        readRecord(backupPath(), config_.formatName, &loaded).state == FileState::Good;
    if (fromBackup) entries_ = std::move(loaded);
    blockSaving(why + (fromBackup ? ", using backup" : ", starting empty"));
    return;
  }
  ReadOutcome save = readRecord(file, config_.formatName, &loaded);
  if (save.state == FileState::Good) {
    entries_ = std::move(loaded);
    logLoadedFile(prefix, "save", save.report);
    return;
  }
  ReadOutcome backup = readRecord(file + kBackupSuffix, config_.formatName, &loaded);
  const bool fromBackup = backup.state == FileState::Good;
  if (fromBackup) entries_ = std::move(loaded);
  if (untouchable(save.state)) {
    // Never take a file we could not read for damaged: it may be newer than anything else.
    blockSaving(describe("save file", save) + (fromBackup ? ", using backup" : ", starting empty"));
  } else if (save.state == FileState::Missing && backup.state == FileState::Missing) {
    log("%s: no save file in %s yet, starting empty", prefix.c_str(), dir_.c_str());
  } else if (fromBackup) {
    logAt(LogLevel::Warn, "%s: %s, using backup", prefix.c_str(),
          describe("save file", save).c_str());
  } else {
    logAt(LogLevel::Warn, "%s: %s and %s, starting empty", prefix.c_str(),
          describe("save file", save).c_str(),
          backup.state == FileState::Missing ? "no backup" : describe("backup", backup).c_str());
  }
  if (fromBackup) logLoadedFile(prefix, "backup", backup.report);
}

// ---------------------------------------------------------------------------------------------
// [flush]

namespace {

// A failed write in the few words a player reads in a title bar.
std::string problemText(int error) {
  switch (error) {
    case ENOSPC:
    case EDQUOT:
      return "disk full";
    case EROFS:
      return "the save folder is read-only";
    case EACCES:
    case EPERM:
      return "no permission to write the save folder";
    case 0:
      return "the save could not be written";
    default:
      return std::strerror(error);
  }
}

}  // namespace

void KeyValueStore::reportLostFlush(const std::string& problem) {
  dirty_ = true;
  if (!saidFlushFailed_)
    logAt(LogLevel::Warn,
          "%s: flush failed (%s after the write), %s kept unchanged; values stay in memory for "
          "the next save",
          config_.logPrefix.c_str(), problem.c_str(), savePath().c_str());
  saidFlushFailed_ = true;
  flushProblem_ = problem;
}

// Crash-safe order. At every instant a complete, good record exists under the save name or the
// backup name:
//   1. write a temp file of a name of its own and fsync it: the new record is complete on disk
//      before any rename;
//   2. rename the save to the backup (only when the save is itself good: a damaged save must
//      never push the good backup out; and never over a backup that cannot be read): from here
//      until step 3 the save name is empty but the backup holds the previous good record;
//   3. rename the temp over the save: atomic, the save is now the new record;
//   4. fsync the folder so both renames survive a power cut.
// The temp file is never read, so a crash before step 3 loses only an unacknowledged flush.
bool KeyValueStore::flush() {
  if (dir_.empty()) dir_ = defaultSaveDirectory(config_.folderName, config_.folderEnv);
  if (!blockedReason_.empty()) return false;
  if (std::string why; saveCheck_ && !saveCheck_(&why)) {
    blockSaving(why);
    return false;
  }
  FileIO& io = fileIO();
  std::string save, why;
  if (!recordFile(savePath(), &save, &why)) {
    blockSaving(why);
    return false;
  }
  const std::string backup = save + kBackupSuffix;
  const std::string folder = save == savePath() ? dir_ : folderOf(save);
  const char* prefix = config_.logPrefix.c_str();
  // Said once per run of failures: a folder that stays unwritable is one problem.
  auto fail = [&](const char* step, int error = 0) {
    if (!saidFlushFailed_)
      logAt(LogLevel::Warn,
            "%s: flush failed (%s%s%s), %s kept unchanged; values stay in memory for the next save",
            prefix, step, error ? ": " : "", error ? std::strerror(error) : "", save.c_str());
    saidFlushFailed_ = true;
    flushProblem_ = problemText(error);
    return false;
  };
  if (config_.formatName.empty() || config_.fileName.empty()) return fail("store has no names");
  errno = 0;
  if (!io.makeDirectories(dir_)) return fail("create folder", errno);

  Entries onDisk;
  const ReadOutcome saveNow = readRecord(save, config_.formatName, &onDisk);
  if (untouchable(saveNow.state)) {
    if (!saidBlocked_)
      logAt(LogLevel::Warn, "%s: the record cannot be saved: %s; values stay in memory", prefix,
            describe("save file", saveNow).c_str());
    saidBlocked_ = true;
    return false;
  }
  const ReadOutcome backupNow = readRecord(backup, config_.formatName, &onDisk);
  const bool saveIsGood = saveNow.state == FileState::Good;

  std::string temp;
  const char* step = nullptr;
  errno = 0;
  if (!writeTempBeside(io, save, serialize(entries_, config_.formatName), &temp, &step))
    return fail(step, errno);
  bool keptBackup = false;
  if (saveIsGood && !untouchable(backupNow.state)) keptBackup = io.rename(save, backup);
  if (saveIsGood && !keptBackup && !saidNoBackup_) {
    logAt(LogLevel::Warn, "%s: could not keep the previous record as %s (%s); saving without it",
          prefix, backup.c_str(), describe("backup", backupNow).c_str());
    saidNoBackup_ = true;
  }
  errno = 0;
  if (!io.rename(temp, save)) {
    const int error = errno;
    // Put the previous record back under its own name; if that fails too, loading still
    // finds it as the backup.
    if (keptBackup) io.rename(backup, save);
    io.remove(temp);
    return fail("replace save", error);
  }
  dirty_ = false;
  flushProblem_.clear();
  if (saidFlushFailed_) log("%s: saved again to %s", prefix, save.c_str());
  saidFlushFailed_ = false;
  if (!io.syncDirectory(folder)) {
    logAt(LogLevel::Warn,
          "%s: flush could not sync folder %s; the new record is in place but may not "
          "survive a power cut",
          prefix, folder.c_str());
    return false;
  }
  return true;
}

void KeyValueStore::sweepTempFiles() {
  if (dir_.empty() || config_.fileName.empty()) return;
  FileIO& io = fileIO();
  std::vector<std::string> names;
  if (!io.listDirectory(dir_, &names)) return;
  // Held under the folder's lock before any save of ours: every temp file is a dead one's.
  int removed = 0;
  for (const std::string& name : names) {
    if (!isTempFileOf(name, config_.fileName)) continue;
    // unlink takes a link itself, never what it points to.
    if (io.remove((dir_.back() == '/' ? dir_ : dir_ + "/") + name)) ++removed;
  }
  if (removed > 0)
    log("%s: removed %d temp file%s that earlier runs left in %s", config_.logPrefix.c_str(),
        removed, removed == 1 ? "" : "s", dir_.c_str());
}

// ---------------------------------------------------------------------------------------------
// [location]

std::string defaultSaveDirectory(const std::string& folderName, const std::string& folderEnv) {
  const char* own = folderEnv.empty() ? nullptr : std::getenv(folderEnv.c_str());
  if (own && *own) return own;
  const char* xdg = std::getenv("XDG_DATA_HOME");
  if (xdg && *xdg == '/') return std::string(xdg) + "/" + folderName;
  const char* home = std::getenv("HOME");
  if (home && *home) return std::string(home) + "/.local/share/" + folderName;
  return ".";  // no home at all: the working folder is the only place left
}

}  // namespace tl::engine
