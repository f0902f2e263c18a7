// The desktop host's record, host.rec: the best submitted score and the five achievements'
// progress, kept by the engine's store (format, checksum, backup, crash-safe write). A host.rec
// of the older plain format ("LEADERBOARD 120" lines, no checksum) is read once and written
// back in the store's format, so its best score is not lost.
#include <cstdint>
#include <sstream>
#include <vector>

#include "engine/core/decimal.h"
#include "engine/core/file_io.h"
#include "engine/core/log.h"
#include "host/local_host.h"

namespace tl {

namespace {

constexpr const char* kScoreKey = "LEADERBOARD";
constexpr const char* kAchievementKeyPrefix = "ACHIEVEMENT";
constexpr size_t kMaxLegacyBytes = 4096;

std::string achievementKey(int index) {
  return kAchievementKeyPrefix + std::to_string(index);
}

bool parseCount(const std::string& text, int* out) {
  int64_t value = 0;
  if (!engine::parseDigits(text.data(), text.size(), 10, &value) || value > INT32_MAX) return false;
  *out = static_cast<int>(value);
  return true;
}

bool isLegacy(const std::string& text) {
  return text.rfind(kScoreKey, 0) == 0 || text.rfind(kAchievementKeyPrefix, 0) == 0;
}

}  // namespace

engine::KeyValueStore::Config LocalHost::recordConfig() {
  engine::KeyValueStore::Config c;
  c.formatName = "tidelark-host";
  c.fileName = kRecordFileName;
  c.folderName = "tidelark";
  c.folderEnv = "TIDELARK_SAVE_DIR";
  c.logPrefix = "host record";
  return c;
}

// Today's plain lines into the store's memory; a line that does not read is skipped and logged.
void LocalHost::loadLegacy(const std::string& text) {
  const std::string path = recordPath();
  std::istringstream in(text);
  std::string line;
  int lineNumber = 0;
  while (std::getline(in, line)) {
    ++lineNumber;
    std::istringstream fields(line);
    std::string key, value, extra;
    int number = 0;
    fields >> key >> value;
    bool known = key == kScoreKey;
    for (int i = 1; i <= kAchievementCount; ++i) known = known || key == achievementKey(i);
    if (known && !(fields >> extra) && parseCount(value, &number)) {
      store_.setIntegerForKey(key, number);
    } else {
      engine::log("desktop host: %s line %d skipped", path.c_str(), lineNumber);
    }
  }
}

void LocalHost::load(const engine::SaveLock* lock) {
  if (directory_.empty()) return;  // memory only
  std::vector<uint8_t> bytes;
  const bool read = engine::fileIO().readFileStatus(recordPath(), &bytes, kMaxLegacyBytes,
                                                    nullptr) == engine::ReadStatus::Ok;
  const std::string text(bytes.begin(), bytes.end());
  const bool legacy = read && isLegacy(text);
  if (legacy) {
    store_.adoptDirectory(directory_);
    loadLegacy(text);
  } else {
    store_.setDirectory(directory_);
  }
  if (lock) engine::guardSaves(*lock, {&store_});
  const int best = store_.getIntegerForKey(kScoreKey, 0);
  bestScore_ = best < 0 ? 0 : best;
  for (int i = 1; i <= kAchievementCount; ++i) {
    const int steps = store_.getIntegerForKey(achievementKey(i), 0);
    progress_[i - 1] = steps < 0 ? 0 : steps > achievementTarget(i) ? achievementTarget(i) : steps;
  }
  // Flushed twice: the second keeps the first as the backup, so the migrated score has a copy
  // to fall back on from the start.
  if (legacy && store_.flush() && store_.flush())
    engine::log("desktop host: %s rewritten with a checksum (best score %d kept)",
                recordPath().c_str(), bestScore_);
}

void LocalHost::save() {
  if (directory_.empty()) return;
  store_.setIntegerForKey(kScoreKey, bestScore_);
  for (int i = 1; i <= kAchievementCount; ++i)
    store_.setIntegerForKey(achievementKey(i), progress_[i - 1]);
  store_.flush();  // a failure keeps the store dirty: the next save writes everything
}

}  // namespace tl
