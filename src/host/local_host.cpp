/*
 * Answers the game's host calls without Java: ads are logged, scores and achievement steps update
 * members that are then saved, and purchases go into a queue. A purchase request only queues its
 * answer; pump() has to be called for it to reach the game through answerPurchase().
 */
#include "host/local_host.h"

#include <algorithm>

#include "engine/core/log.h"

namespace tl {

namespace {

constexpr int kItemsAchievement = 3;
constexpr int kItemsAchievementSteps = 50;

}  // namespace

// load() runs in the body because it needs directory_ and the configured store_. The lock is
// passed on to it and not kept in a member here.
LocalHost::LocalHost(std::string directory, StoreMode mode, const engine::SaveLock* lock)
    : directory_(std::move(directory)), mode_(mode), store_(recordConfig()) {
  load(lock);
}

void LocalHost::callJavaShowAds() {
  engine::log("desktop host: show ads");
}

void LocalHost::callJavaHideAds() {
  engine::log("desktop host: hide ads");
}

void LocalHost::callJavaLeaderBoardDisplay() {
  engine::log("desktop host: leaderboard, best score %d", bestScore_);
  if (showBoard_) showBoard_();
}

BoardView LocalHost::boardView() const {
  BoardView view = board_;
  // Raises only the returned copy: with a board best of 90 and a local best of 120 the view says
  // 120, while board_ keeps 90.
  view.best = std::max(view.best, bestScore_);
  return view;
}

void LocalHost::pump() {
  if (pending_.empty()) return;  // a deque allocates even when made empty
  // Answers queued while these are delivered wait for the next frame.
  std::deque<int> due;
  due.swap(pending_);
  for (int answer : due) answerPurchase(answer);
}

int LocalHost::achievementProgress(int index) const {
  return index >= 1 && index <= kAchievementCount ? progress_[index - 1] : 0;
}

int LocalHost::achievementTarget(int index) {
  return index == kItemsAchievement ? kItemsAchievementSteps : 1;
}

bool LocalHost::achievementUnlocked(int index) const {
  return index >= 1 && index <= kAchievementCount &&
         achievementProgress(index) >= achievementTarget(index);
}

std::string LocalHost::recordPath() const {
  return directory_.empty() ? std::string() : directory_ + "/" + kRecordFileName;
}

bool LocalHost::parseStoreMode(const std::string& text, StoreMode* out) {
  if (text == "cancel") {
    *out = StoreMode::Cancel;
  } else if (text == "grant") {
    *out = StoreMode::Grant;
  } else {
    return false;
  }
  return true;
}

void LocalHost::submitScore(int score) {
  engine::log("desktop host: leaderboard score %d submitted", score);
  // A score equal to the best neither writes the record nor tells the listener.
  if (score <= bestScore_) return;
  bestScore_ = score;
  save();
  if (newBest_) newBest_(score);
}

// A value of 0 reports the achievement as reached; a positive value adds that many steps.
void LocalHost::reportAchievement(int index, int value) {
  engine::log("desktop host: achievement %d reported with %d", index, value);
  if (value < 0) return;
  // index must be 1 to 5, as the callers in the header pass it; it is not checked here.
  int& steps = progress_[index - 1];
  const int target = achievementTarget(index);
  // Comparing with the steps still missing keeps the sum from overflowing. With target 50 and 48
  // steps, a value of 5 reaches the missing 2 and gives 50; with 10 steps it gives 15.
  const int next = value == 0 ? target : (value >= target - steps ? target : steps + value);
  // Progress only grows, so reporting a completed achievement again does not write the record.
  if (next <= steps) return;
  steps = next;
  save();
}

void LocalHost::requestPurchase(int pack) {
  const bool grant = mode_ == StoreMode::Grant;
  engine::log("desktop host: purchase of coin pack %d requested, answering with %s", pack,
              grant ? "a completion" : "a cancellation (no store on the desktop)");
  pending_.push_back(grant ? pack : 0);
}

}  // namespace tl
