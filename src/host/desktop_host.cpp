/*
 * Answers the game's host calls on the desktop. Ads and the leaderboard display only write a log
 * line, while the best score and achievement progress live in a small text record that the
 * constructor loads and that is rewritten when one of them rises. A purchase request queues its
 * answer in pending_, and pump later delivers it through the native down-calls, so the game
 * receives nothing unless pump is called.
 */
#include "host/desktop_host.h"

#include <cstdlib>
#include <cstring>
#include <sstream>
#include <vector>

#include "engine/core/file_io.h"
#include "engine/core/log.h"

namespace tl {

namespace {

constexpr const char* kScoreKey = "LEADERBOARD";
constexpr const char* kAchievementKeyPrefix = "ACHIEVEMENT";
constexpr int kItemsAchievement = 3;
constexpr int kItemsAchievementSteps = 50;
constexpr size_t kMaxRecordBytes = 4096;

// The index that follows prefix in name, or 0.
int suffixIndex(const char* name, const char* prefix, int last) {
  const size_t n = std::strlen(prefix);
  // Exactly one character may follow the prefix: ACHIEVEMENT3 gives 3, while ACHIEVEMENT12 fails
  // the length test and ACHIEVEMENT0 the range test.
  if (std::strncmp(name, prefix, n) != 0 || std::strlen(name) != n + 1) return 0;
  const int index = name[n] - '0';
  return index >= 1 && index <= last ? index : 0;
}

bool parseInt(const std::string& text, int* out) {
  // strtol would read an empty text as 0 with end on its terminator, so a missing value has to be
  // refused here.
  if (text.empty() || text.size() > 11) return false;
  char* end = nullptr;
  const long value = std::strtol(text.c_str(), &end, 10);
  // Refuses trailing characters, negative numbers and anything that does not fit an int.
  if (*end != '\0' || value < 0 || value > 2147483647L) return false;
  *out = static_cast<int>(value);
  return true;
}

}  // namespace

DesktopHost::DesktopHost(std::string directory, StoreMode mode)
    : directory_(std::move(directory)), mode_(mode) {
  // Loaded before any report can arrive, since save rewrites the whole record from memory and
  // would otherwise replace the stored progress with zeros.
  load();
}

void DesktopHost::callJavaShowAds() {
  engine::log("desktop host: show ads");
}

void DesktopHost::callJavaHideAds() {
  engine::log("desktop host: hide ads");
}

void DesktopHost::callJavaLeaderBoardDisplay() {
  engine::log("desktop host: leaderboard, best score %d", bestScore_);
}

void DesktopHost::pump() {
  // Answers queued while these are delivered wait for the next frame.
  std::deque<int> due;
  // A down-call may request another purchase, which appends to pending_; looping over a separate
  // deque keeps that from invalidating the iteration.
  due.swap(pending_);
  for (int answer : due) {
    switch (answer) {
      case 1:
        nativeCompleteInAppPurchaseCoin1();
        break;
      case 2:
        nativeCompleteInAppPurchaseCoin2();
        break;
      case 3:
        nativeCompleteInAppPurchaseCoin3();
        break;
      // A cancellation is queued as 0 and lands here.
      default:
        nativeCancelInAppPurchase();
        break;
    }
  }
}

// Indexes count from 1, the array from 0; an index out of range reads as no progress.
int DesktopHost::achievementProgress(int index) const {
  return index >= 1 && index <= kAchievementCount ? progress_[index - 1] : 0;
}

int DesktopHost::achievementTarget(int index) {
  return index == kItemsAchievement ? kItemsAchievementSteps : 1;
}

bool DesktopHost::achievementUnlocked(int index) const {
  return index >= 1 && index <= kAchievementCount &&
         achievementProgress(index) >= achievementTarget(index);
}

// An empty directory gives an empty path, on which load and save return at once: the values then
// last only as long as this object.
std::string DesktopHost::recordPath() const {
  return directory_.empty() ? std::string() : directory_ + "/" + kRecordFileName;
}

// The match is exact and case-sensitive; on any other text *out keeps its value.
bool DesktopHost::parseStoreMode(const std::string& text, StoreMode* out) {
  if (text == "cancel") {
    *out = StoreMode::Cancel;
  } else if (text == "grant") {
    *out = StoreMode::Grant;
  } else {
    return false;
  }
  return true;
}

void DesktopHost::submitScore(int score) {
  engine::log("desktop host: leaderboard score %d submitted", score);
  // An equal or lower score changes nothing and costs no write.
  if (score <= bestScore_) return;
  bestScore_ = score;
  save();
}

// A value of 0 reports the achievement as reached; a positive value adds that many steps.
void DesktopHost::reportAchievement(int index, int value) {
  engine::log("desktop host: achievement %d reported with %d", index, value);
  if (value < 0) return;
  // index must be from 1 to kAchievementCount, as it goes straight into the array.
  int& steps = progress_[index - 1];
  const int target = achievementTarget(index);
  // Comparing with what is left avoids overflow in steps + value. With a target of 50, 48 steps
  // and a value of 5 give 50, since 5 >= 2; 10 steps and 5 give 15.
  const int next = value == 0 ? target : (value >= target - steps ? target : steps + value);
  // A repeated report of a finished achievement stops here, without a write.
  if (next <= steps) return;
  steps = next;
  save();
}

void DesktopHost::requestPurchase(int pack) {
  const bool grant = mode_ == StoreMode::Grant;
  engine::log("desktop host: purchase of coin pack %d requested, answering with %s", pack,
              grant ? "a completion" : "a cancellation (no store on the desktop)");
  // Only queued, so the answer never arrives inside the game's own request.
  pending_.push_back(grant ? pack : 0);
}

void DesktopHost::load() {
  const std::string path = recordPath();
  engine::FileIO& io = engine::fileIO();
  if (path.empty() || !io.exists(path)) return;
  std::vector<uint8_t> bytes;
  if (!io.readFileUpTo(path, &bytes, kMaxRecordBytes)) {
    engine::log("desktop host: %s unreadable, starting afresh", path.c_str());
    return;
  }
  std::istringstream in(std::string(bytes.begin(), bytes.end()));
  std::string line;
  int lineNumber = 0;
  while (std::getline(in, line)) {
    ++lineNumber;
    std::istringstream fields(line);
    std::string key, value, extra;
    int number = 0;
    fields >> key >> value;
    // A line must be exactly a key and a number: a third word fails it, and a missing value stays
    // empty, which parseInt refuses.
    bool ok = !(fields >> extra) && parseInt(value, &number);
    const int a = suffixIndex(key.c_str(), kAchievementKeyPrefix, kAchievementCount);
    // Lines stand alone: a bad one costs only itself, and of a repeated key the last wins.
    if (ok && key == kScoreKey) {
      bestScore_ = number;
    } else if (ok && a) {
      // A stored 70 for the third achievement loads as 50, which keeps steps within the target as
      // reportAchievement's subtraction expects.
      progress_[a - 1] = number < achievementTarget(a) ? number : achievementTarget(a);
    } else {
      engine::log("desktop host: %s line %d skipped", path.c_str(), lineNumber);
    }
  }
}

void DesktopHost::save() {
  const std::string path = recordPath();
  if (path.empty()) return;
  std::ostringstream out;
  out << kScoreKey << ' ' << bestScore_ << '\n';
  for (int i = 1; i <= kAchievementCount; ++i) {
    out << kAchievementKeyPrefix << i << ' ' << progress_[i - 1] << '\n';
  }
  // Written aside and renamed, so a kill mid-write leaves the previous file whole.
  if (!engine::replaceFile(engine::fileIO(), directory_, path, out.str())) {
    engine::log("desktop host: could not write %s; kept in memory", path.c_str());
  }
}

}  // namespace tl
