// Persistent key-value store of integers and booleans, kept in one text file with a checksum.
//
// A flush writes the whole record to a temp file of its own, fsyncs it, keeps the previous good
// file as a backup, renames the temp file over the save and fsyncs the folder. A damaged file
// falls back to the backup, then to defaults, with one clear log line. A file that exists but
// cannot be read is not damaged: it is never replaced, renamed or deleted, and this store then
// plays on what it could load without saving.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <string>

namespace tl::engine {

class KeyValueStore {
 public:
  /// The names a store is kept under; the application gives them (the engine names nothing).
  struct Config {
    std::string formatName;  ///< first word of the header line ("<formatName> 1")
    std::string fileName;    ///< the save file in the folder; the backup adds ".bak"
    std::string folderName;  ///< folder under the user's data folder when none is set
    std::string folderEnv;   ///< environment variable that overrides that folder, or empty
    std::string logPrefix = "record";  ///< first word of the store's log lines
  };

  explicit KeyValueStore(Config config);
  /// The application's main store (its config is set with configure() before first use).
  static KeyValueStore& getInstance();
  /// Replaces the names; values in memory stay. Call before setDirectory().
  void configure(Config config);
  const Config& config() const { return config_; }

  /// Folder that holds the save (created on first flush). Reloads from there.
  void setDirectory(const std::string& dir);
  const std::string& directory() const { return dir_; }
  /// Takes dir as the folder without reading it: memory is what the caller read there some
  /// other way (a file of an older format), written in this one at the next flush.
  void adoptDirectory(const std::string& dir);
  /// Full path of the save file.
  std::string savePath() const;
  std::string backupPath() const;

  int getIntegerForKey(const std::string& key, int defaultValue) const;
  bool getBoolForKey(const std::string& key, bool defaultValue) const;
  void setIntegerForKey(const std::string& key, int value);
  void setBoolForKey(const std::string& key, bool value);
  /// Writes the contents to permanent storage now; false when nothing was written (a file
  /// call failed, or saving is blocked). The values stay in memory and the store stays dirty,
  /// so the next flush tries again.
  bool flush();
  /// True while memory holds changes that no flush has written yet.
  bool dirty() const { return dirty_; }
  /// Why the last flush wrote nothing, in a few words for the player ("disk full"); empty once
  /// a flush succeeds again. Saving that is blocked for good is savingBlockedBecause().
  const std::string& flushProblem() const { return flushProblem_; }
  /// A flush whose write the storage lost after it returned (a browser's storage that commits
  /// later and then refused): the values are dirty again and the problem is said as a failed
  /// flush's.
  void reportLostFlush(const std::string& problem);

  /// Stops every later flush of this process (another copy of the program holds the folder);
  /// reason goes into the one log line.
  void blockSaving(const std::string& reason);
  /// Why flushes are refused, or empty when they are not.
  const std::string& savingBlockedBecause() const { return blockedReason_; }
  /// Asked before every flush; false (with why) blocks saving from then on, as blockSaving.
  /// The folder's lock installs one that checks it still holds the folder; a new folder drops it.
  using SaveCheck = std::function<bool(std::string* why)>;
  void setSaveCheck(SaveCheck check) { saveCheck_ = std::move(check); }
  /// Removes the temp files of this store's save file that earlier processes left in the folder
  /// (a save killed before its rename). Only for the folder's one writer.
  void sweepTempFiles();

  /// Reads the save file again (used at start-up; tests use it to reopen).
  void reload();
  /// Empties memory only (test isolation); lifts nothing that blocks saving.
  void clearMemory();

  struct Entry {
    enum class Kind : uint8_t { Integer, Boolean } kind = Kind::Integer;
    int32_t value = 0;
    bool operator==(const Entry& o) const { return kind == o.kind && value == o.value; }
  };
  using Entries = std::map<std::string, Entry>;
  const Entries& entries() const { return entries_; }

  /// Serialises entries into the file format (with its CRC line), '\n' line ends.
  static std::string serialize(const Entries& entries, const std::string& formatName);
  struct ParseReport {
    std::string problem;    // why the file as a whole is unusable: "bad checksum"...
    int badLines = 0;       // well-formed file, lines skipped
    int firstBadLine = 0;   // 1-based line number of the first skipped line, 0 when none
    int duplicateKeys = 0;  // lines whose key an earlier line had: the last one counts
    std::string firstDuplicate;
  };
  /// Parses the file format ('\n' or "\r\n" line ends). False when the file as a whole is
  /// unusable (bad CRC, truncated, wrong header); on true, out holds every well-formed entry.
  static bool parseDetailed(const std::string& text, const std::string& formatName, Entries* out,
                            ParseReport* report);
  static bool parse(const std::string& text, const std::string& formatName, Entries* out,
                    int* badLines);
  /// Letters, digits and underscore, 1 to kMaxKeyLength characters.
  static bool isValidKey(const std::string& key);

  static constexpr const char* kBackupSuffix = ".bak";
  static constexpr size_t kMaxKeyLength = 64;
  /// Larger files are rejected unread, so a hostile file cannot exhaust memory; it also bounds
  /// the number of entries (a line is at least six bytes), so no key count limit is needed.
  static constexpr size_t kMaxFileBytes = 1 << 20;

 private:
  Config config_;
  std::string dir_;
  Entries entries_;
  bool dirty_ = false;
  std::string blockedReason_;  // flushes refused until the folder changes
  std::string flushProblem_;   // why the last flush failed, for the player
  SaveCheck saveCheck_;
  bool saidBlocked_ = false;      // "cannot be saved" is said once per folder
  bool saidNoBackup_ = false;     // so is a lost backup
  bool saidFlushFailed_ = false;  // and a run of failed flushes
};

/// The platform's per-user data folder named folderName: $<folderEnv> if that is set, else
/// $XDG_DATA_HOME/<folderName>, else ~/.local/share/<folderName>.
std::string defaultSaveDirectory(const std::string& folderName, const std::string& folderEnv);

}  // namespace tl::engine
