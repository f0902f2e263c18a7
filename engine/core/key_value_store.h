// Persistent key-value store of integers and booleans: the player record lives here.
//
// A flush writes the whole record to a temp file, fsyncs it, keeps the previous good file as a
// backup, renames the temp file over the save and fsyncs the directory. A CRC guards the
// contents; a damaged file falls back to the backup, then to defaults, with one clear log line.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>

namespace tl::engine {

class KeyValueStore {
 public:
  static KeyValueStore& getInstance();

  /// Folder that holds the save (created on first flush). Reloads from there.
  void setDirectory(const std::string& dir);
  const std::string& directory() const { return dir_; }
  /// Full path of the save file.
  std::string savePath() const;
  std::string backupPath() const;

  int getIntegerForKey(const std::string& key, int defaultValue) const;
  bool getBoolForKey(const std::string& key, bool defaultValue) const;
  void setIntegerForKey(const std::string& key, int value);
  void setBoolForKey(const std::string& key, bool value);
  /// Writes the contents to permanent storage now; false when any file call failed
  /// (the previous file is left intact and the values stay in memory for the next flush).
  bool flush();

  /// Reads the save file again (used at start-up; tests use it to reopen).
  void reload();
  /// Empties memory only (test isolation).
  void clearMemory();

  struct Entry {
    enum class Kind : uint8_t { Integer, Boolean } kind = Kind::Integer;
    int32_t value = 0;
    bool operator==(const Entry& o) const { return kind == o.kind && value == o.value; }
  };
  const std::map<std::string, Entry>& entries() const { return entries_; }

  /// Serialises entries into the file format (with its CRC line).
  static std::string serialize(const std::map<std::string, Entry>& entries);
  /// Parses the file format. Returns false when the file as a whole is unusable (bad CRC,
  /// truncated, wrong header); on true, out holds every well-formed entry and badLines counts
  /// the lines that were skipped.
  static bool parse(const std::string& text, std::map<std::string, Entry>* out, int* badLines);

  struct ParseReport {
    std::string problem;   // why the file as a whole is unusable: "bad checksum", "truncated"...
    int badLines = 0;      // well-formed file, lines skipped
    int firstBadLine = 0;  // 1-based line number of the first skipped line, 0 when none
  };
  /// parse() with the reason for a rejection and where the first skipped line is.
  static bool parseDetailed(const std::string& text, std::map<std::string, Entry>* out,
                            ParseReport* report);
  /// Letters, digits and underscore, 1 to kMaxKeyLength characters.
  static bool isValidKey(const std::string& key);

  static constexpr const char* kSaveFileName = "player.rec";
  static constexpr const char* kBackupSuffix = ".bak";
  static constexpr const char* kTempSuffix = ".tmp";
  static constexpr size_t kMaxKeyLength = 64;
  /// Larger files are rejected unread, so a hostile file cannot exhaust memory.
  static constexpr size_t kMaxFileBytes = 1 << 20;
  /// Distinct keys kept from one file; lines past this are skipped as malformed.
  static constexpr size_t kMaxEntries = 10000;

 private:
  std::string dir_;
  std::map<std::string, Entry> entries_;
};

/// The platform's per-user data folder for the game: $TIDELARK_SAVE_DIR if set, else
/// $XDG_DATA_HOME/tidelark, else ~/.local/share/tidelark.
std::string defaultSaveDirectory();

}  // namespace tl::engine
