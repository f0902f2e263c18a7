#include "host/desktop_host.h"

#include <cstring>

#include "engine/core/log.h"

namespace tl {

namespace {

constexpr const char* kAchievementMethodPrefix = "callJavaAchievementUpdate";
constexpr const char* kPurchaseMethodPrefix = "callJavaInAppPurchase";
constexpr int kItemsAchievement = 3;
constexpr int kItemsAchievementSteps = 50;

// The index that follows prefix in name, or 0.
int suffixIndex(const char* name, const char* prefix, int last) {
  const size_t n = std::strlen(prefix);
  if (std::strncmp(name, prefix, n) != 0 || std::strlen(name) != n + 1) return 0;
  const int index = name[n] - '0';
  return index >= 1 && index <= last ? index : 0;
}

}  // namespace

DesktopHost::DesktopHost(std::string directory, StoreMode mode, const engine::SaveLock* lock)
    : directory_(std::move(directory)), mode_(mode), store_(recordConfig()) {
  load(lock);
}

void DesktopHost::upCall(const char* name, bool hasArg, int arg) {
  const std::string method = name;
  if (method == "callJavaShowAds") {
    engine::log("desktop host: show ads");
  } else if (method == "callJavaHideAds") {
    engine::log("desktop host: hide ads");
  } else if (method == "callJavaLeaderBoardSubmitScore" && hasArg) {
    submitScore(arg);
  } else if (method == "callJavaLeaderBoardDisplay") {
    engine::log("desktop host: leaderboard, best score %d", bestScore_);
  } else if (int a = suffixIndex(name, kAchievementMethodPrefix, kAchievementCount); a && hasArg) {
    reportAchievement(a, arg);
  } else if (int p = suffixIndex(name, kPurchaseMethodPrefix, 3); p && !hasArg) {
    requestPurchase(p);
  } else {
    engine::log("desktop host: unknown up-call %s dropped", name);
  }
}

void DesktopHost::pump() {
  // Answers queued while these are delivered wait for the next frame.
  std::deque<int> due;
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
      default:
        nativeCancelInAppPurchase();
        break;
    }
  }
}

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

std::string DesktopHost::recordPath() const {
  return directory_.empty() ? std::string() : directory_ + "/" + kRecordFileName;
}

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
  if (score <= bestScore_) return;
  bestScore_ = score;
  save();
}

// A value of 0 reports the achievement as reached; a positive value adds that many steps.
void DesktopHost::reportAchievement(int index, int value) {
  engine::log("desktop host: achievement %d reported with %d", index, value);
  if (value < 0) return;
  int& steps = progress_[index - 1];
  const int target = achievementTarget(index);
  const int next = value == 0 ? target : (value >= target - steps ? target : steps + value);
  if (next <= steps) return;
  steps = next;
  save();
}

void DesktopHost::requestPurchase(int pack) {
  const bool grant = mode_ == StoreMode::Grant;
  engine::log("desktop host: purchase of coin pack %d requested, answering with %s", pack,
              grant ? "a completion" : "a cancellation (no store on the desktop)");
  pending_.push_back(grant ? pack : 0);
}

}  // namespace tl
