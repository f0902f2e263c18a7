// The player record's store: the file format, loading with fallback, and the crash-safe flush.
//
// File format (text, one entry per line, '\n' line ends):
//   tidelark-record 1
//   b SFX 1
//   i COIN 150
//   crc 0a1b2c3d
// The last line is the CRC-32 (IEEE) of every byte before it, in eight hex digits. Any file
// that does not end in a complete, matching CRC line is damaged as a whole; inside a file with a
// good CRC a malformed line is skipped and the rest kept.
//
// Sections: [format] CRC, parse, serialise; [store] access, load, flush; [location].
#include "engine/core/key_value_store.h"

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "engine/core/file_io.h"
#include "engine/core/log.h"

namespace tl::engine {

namespace {

constexpr const char kFormatName[] = "tidelark-record";
constexpr long kFormatVersion = 1;

// ---------------------------------------------------------------------------------------------
// [format]

uint32_t crc32(const char* data, size_t size) {
  static const auto table = [] {
    std::vector<uint32_t> t(256);
    for (uint32_t i = 0; i < 256; ++i) {
      uint32_t c = i;
      for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      t[i] = c;
    }
    return t;
  }();
  uint32_t c = 0xFFFFFFFFu;
  for (size_t i = 0; i < size; ++i)
    c = table[(c ^ static_cast<uint8_t>(data[i])) & 0xFF] ^ (c >> 8);
  return c ^ 0xFFFFFFFFu;
}

bool isDigit(char c) {
  return c >= '0' && c <= '9';
}

bool isKeyChar(char c) {
  return isDigit(c) || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
}

int hexValue(char c) {
  if (isDigit(c)) return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;  // lowercase only: one spelling per file, so any changed byte is damage
}

// A view of one line of the file, without its '\n'.
struct Line {
  const char* p;
  size_t n;
  bool startsWith(const char* s, size_t len) const {
    return n >= len && std::string::traits_type::compare(p, s, len) == 0;
  }
};

// Optional '-', then 1 to 10 digits, within 32-bit signed range.
bool parseInt32(const char* p, size_t n, int32_t* out) {
  bool negative = n > 0 && p[0] == '-';
  size_t i = negative ? 1 : 0;
  if (n - i < 1 || n - i > 10) return false;
  int64_t v = 0;
  for (; i < n; ++i) {
    if (!isDigit(p[i])) return false;
    v = v * 10 + (p[i] - '0');
  }
  if (negative) v = -v;
  if (v < INT32_MIN || v > INT32_MAX) return false;
  *out = static_cast<int32_t>(v);
  return true;
}

// "<kind> <key> <value>" with single spaces: kind 'i' (integer) or 'b' (boolean, 0 or 1).
bool parseEntry(Line line, std::string* key, KeyValueStore::Entry* entry) {
  if (line.n < 5 || line.p[1] != ' ') return false;
  char kind = line.p[0];
  if (kind != 'i' && kind != 'b') return false;
  size_t keyStart = 2, keyEnd = keyStart;
  while (keyEnd < line.n && isKeyChar(line.p[keyEnd])) ++keyEnd;
  size_t keyLen = keyEnd - keyStart;
  if (keyLen == 0 || keyLen > KeyValueStore::kMaxKeyLength) return false;
  if (keyEnd >= line.n || line.p[keyEnd] != ' ') return false;
  const char* value = line.p + keyEnd + 1;
  size_t valueLen = line.n - keyEnd - 1;
  int32_t v = 0;
  if (!parseInt32(value, valueLen, &v)) return false;
  if (kind == 'b' && (valueLen != 1 || (v != 0 && v != 1))) return false;
  key->assign(line.p + keyStart, keyLen);
  entry->kind =
      kind == 'b' ? KeyValueStore::Entry::Kind::Boolean : KeyValueStore::Entry::Kind::Integer;
  entry->value = v;
  return true;
}

// "<name> <version>"; sets problem when the header is not ours.
bool checkHeader(Line line, std::string* problem) {
  const size_t nameLen = sizeof kFormatName - 1;
  if (!line.startsWith(kFormatName, nameLen) || line.n < nameLen + 2 || line.p[nameLen] != ' ') {
    *problem = "unknown format";
    return false;
  }
  int32_t version = 0;
  if (!parseInt32(line.p + nameLen + 1, line.n - nameLen - 1, &version) || version < 1) {
    *problem = "unknown format";
    return false;
  }
  if (version != kFormatVersion) {
    *problem = "unsupported version " + std::to_string(version);
    return false;
  }
  return true;
}

// "crc " and eight lowercase hex digits.
bool parseCrcLine(Line line, uint32_t* crc) {
  if (line.n != 12 || !line.startsWith("crc ", 4)) return false;
  uint32_t v = 0;
  for (size_t i = 4; i < 12; ++i) {
    int h = hexValue(line.p[i]);
    if (h < 0) return false;
    v = (v << 4) | static_cast<uint32_t>(h);
  }
  *crc = v;
  return true;
}

}  // namespace

bool KeyValueStore::isValidKey(const std::string& key) {
  if (key.empty() || key.size() > kMaxKeyLength) return false;
  for (char c : key)
    if (!isKeyChar(c)) return false;
  return true;
}

bool KeyValueStore::parseDetailed(const std::string& text, std::map<std::string, Entry>* out,
                                  ParseReport* report) {
  out->clear();
  *report = ParseReport{};
  const size_t size = text.size();
  if (size == 0) {
    report->problem = "empty";
    return false;
  }
  if (size > kMaxFileBytes) {
    report->problem = "too large";
    return false;
  }
  // Requiring the final '\n' makes every proper prefix of a good file fail here or at the CRC.
  if (text[size - 1] != '\n' || size < 2) {
    report->problem = "truncated";
    return false;
  }
  size_t crcStart = text.rfind('\n', size - 2);
  crcStart = crcStart == std::string::npos ? 0 : crcStart + 1;
  uint32_t stored = 0;
  if (!parseCrcLine(Line{text.data() + crcStart, size - 1 - crcStart}, &stored)) {
    report->problem = "truncated";
    return false;
  }
  if (crc32(text.data(), crcStart) != stored) {
    report->problem = "bad checksum";
    return false;
  }
  if (crcStart == 0) {
    report->problem = "unknown format";
    return false;
  }
  size_t headerEnd = text.find('\n');  // found: text[crcStart - 1] is '\n'
  if (!checkHeader(Line{text.data(), headerEnd}, &report->problem)) return false;

  std::string key;
  int lineNumber = 1;
  for (size_t pos = headerEnd + 1; pos < crcStart;) {
    size_t end = text.find('\n', pos);  // stops at crcStart - 1 at the latest
    ++lineNumber;
    Entry entry;
    bool ok = parseEntry(Line{text.data() + pos, end - pos}, &key, &entry);
    if (ok && out->size() >= kMaxEntries && out->find(key) == out->end()) ok = false;
    if (ok) {
      (*out)[key] = entry;
    } else {
      if (report->badLines == 0) report->firstBadLine = lineNumber;
      ++report->badLines;
    }
    pos = end + 1;
  }
  return true;
}

bool KeyValueStore::parse(const std::string& text, std::map<std::string, Entry>* out,
                          int* badLines) {
  ParseReport report;
  bool ok = parseDetailed(text, out, &report);
  if (badLines) *badLines = report.badLines;
  return ok;
}

std::string KeyValueStore::serialize(const std::map<std::string, Entry>& entries) {
  std::string text = std::string(kFormatName) + " " + std::to_string(kFormatVersion) + "\n";
  for (const auto& [key, entry] : entries) {
    if (!isValidKey(key)) continue;  // never write a line the parser would drop
    bool boolean = entry.kind == Entry::Kind::Boolean;
    text += boolean ? "b " : "i ";
    text += key;
    text += ' ';
    text += boolean ? (entry.value ? "1" : "0") : std::to_string(entry.value);
    text += '\n';
  }
  char crcLine[16];
  std::snprintf(crcLine, sizeof crcLine, "crc %08x\n",
                static_cast<unsigned>(crc32(text.data(), text.size())));
  text += crcLine;
  return text;
}

// ---------------------------------------------------------------------------------------------
// [store]

KeyValueStore& KeyValueStore::getInstance() {
  static KeyValueStore store;
  return store;
}

void KeyValueStore::setDirectory(const std::string& dir) {
  dir_ = dir;
  reload();
}

std::string KeyValueStore::savePath() const {
  const std::string& dir = dir_.empty() ? defaultSaveDirectory() : dir_;
  if (!dir.empty() && dir.back() == '/') return dir + kSaveFileName;
  return dir + "/" + kSaveFileName;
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

void KeyValueStore::setIntegerForKey(const std::string& key, int value) {
  if (!isValidKey(key)) {
    logAt(LogLevel::Warn, "record: key \"%.80s\" is not a valid name, value not stored",
          key.c_str());
    return;
  }
  entries_[key] = Entry{Entry::Kind::Integer, value};
}

void KeyValueStore::setBoolForKey(const std::string& key, bool value) {
  if (!isValidKey(key)) {
    logAt(LogLevel::Warn, "record: key \"%.80s\" is not a valid name, value not stored",
          key.c_str());
    return;
  }
  entries_[key] = Entry{Entry::Kind::Boolean, value ? 1 : 0};
}

void KeyValueStore::clearMemory() {
  entries_.clear();
}

namespace {

enum class FileState { Missing, Damaged, Good };

// Reads and parses one record file; problem says why it is damaged.
FileState readRecord(const std::string& path, std::map<std::string, KeyValueStore::Entry>* out,
                     KeyValueStore::ParseReport* report) {
  out->clear();
  *report = KeyValueStore::ParseReport{};
  FileIO& io = fileIO();
  std::vector<uint8_t> bytes;
  if (!io.readFileUpTo(path, &bytes, KeyValueStore::kMaxFileBytes)) {
    if (!io.exists(path)) return FileState::Missing;
    report->problem = "unreadable or too large";
    return FileState::Damaged;
  }
  std::string text(bytes.begin(), bytes.end());
  return KeyValueStore::parseDetailed(text, out, report) ? FileState::Good : FileState::Damaged;
}

void logSkippedLines(const char* which, const KeyValueStore::ParseReport& report) {
  if (report.badLines == 0) return;
  logAt(LogLevel::Warn,
        "record: %s file has %d malformed line%s (first at line %d), skipped; other entries kept",
        which, report.badLines, report.badLines == 1 ? "" : "s", report.firstBadLine);
}

}  // namespace

void KeyValueStore::reload() {
  if (dir_.empty()) dir_ = defaultSaveDirectory();
  entries_.clear();
  ParseReport save, backup;
  std::map<std::string, Entry> loaded;
  FileState saveState = readRecord(savePath(), &loaded, &save);
  if (saveState == FileState::Good) {
    entries_ = std::move(loaded);
    logSkippedLines("save", save);
    return;
  }
  FileState backupState = readRecord(backupPath(), &loaded, &backup);
  std::string saveText = saveState == FileState::Missing
                             ? std::string("save file missing")
                             : "save file damaged (" + save.problem + ")";
  if (backupState == FileState::Good) {
    entries_ = std::move(loaded);
    logAt(LogLevel::Warn, "record: %s, using backup", saveText.c_str());
    logSkippedLines("backup", backup);
    return;
  }
  if (saveState == FileState::Missing && backupState == FileState::Missing) {
    log("record: no save file in %s yet, starting empty", dir_.c_str());
    return;
  }
  std::string backupText = backupState == FileState::Missing
                               ? std::string("no backup")
                               : "backup damaged (" + backup.problem + ")";
  logAt(LogLevel::Warn, "record: %s and %s, starting empty", saveText.c_str(), backupText.c_str());
}

// Crash-safe order. At every instant a complete, good record exists under the save name or the
// backup name:
//   1. write "<save>.tmp" and fsync it: the new record is complete on disk before any rename;
//   2. rename the save to the backup (only when the save is itself good: a damaged save must
//      never push the good backup out): from here until step 3 the save name is empty but the
//      backup holds the previous good record, and loading falls back to it;
//   3. rename the temp over the save: atomic, the save is now the new record;
//   4. fsync the folder so both renames survive a power cut.
// The temp file is never read, so a crash before step 3 loses only an unacknowledged flush.
bool KeyValueStore::flush() {
  if (dir_.empty()) dir_ = defaultSaveDirectory();
  FileIO& io = fileIO();
  const std::string save = savePath(), backup = backupPath(), temp = save + kTempSuffix;
  auto fail = [&](const char* step) {
    logAt(LogLevel::Warn, "record: flush failed (%s), %s kept unchanged; values stay in memory",
          step, save.c_str());
    return false;
  };
  if (!io.makeDirectories(dir_)) return fail("create folder");

  const std::string text = serialize(entries_);
  int fd = io.openForWrite(temp);
  if (fd < 0) return fail("open temp file");
  const char* step = nullptr;
  if (!io.write(fd, reinterpret_cast<const uint8_t*>(text.data()), text.size())) {
    step = "write temp file";
  } else if (!io.fsync(fd)) {
    step = "sync temp file";
  }
  bool closed = io.close(fd);
  if (!step && !closed) step = "close temp file";
  if (step) {
    io.remove(temp);
    return fail(step);
  }

  std::map<std::string, Entry> onDisk;
  ParseReport report;
  const bool saveIsGood = readRecord(save, &onDisk, &report) == FileState::Good;
  if (saveIsGood && !io.rename(save, backup)) {
    io.remove(temp);
    return fail("keep backup");
  }
  if (!io.rename(temp, save)) {
    // Put the previous record back under its own name; if that fails too, loading still
    // finds it as the backup.
    if (saveIsGood) io.rename(backup, save);
    io.remove(temp);
    return fail("replace save");
  }
  if (!io.syncDirectory(dir_)) {
    logAt(LogLevel::Warn,
          "record: flush could not sync folder %s; the new record is in place but may not "
          "survive a power cut",
          dir_.c_str());
    return false;
  }
  return true;
}

// ---------------------------------------------------------------------------------------------
// [location]

std::string defaultSaveDirectory() {
  const char* own = std::getenv("TIDELARK_SAVE_DIR");
  if (own && *own) return own;
  const char* xdg = std::getenv("XDG_DATA_HOME");
  if (xdg && *xdg == '/') return std::string(xdg) + "/tidelark";
  const char* home = std::getenv("HOME");
  if (home && *home) return std::string(home) + "/.local/share/tidelark";
  return ".";  // no home at all: the working folder is the only place left
}

}  // namespace tl::engine
