// The host services of the programs that run without a Java host (the desktop and the page).
//
// Ads are only logged; the leaderboard call is logged and shows the program's ranking panel. The
// best submitted score and the progress of the five achievements are kept in "host.rec" beside the
// save, through the same store as the player record (checksum, backup, crash-safe write); a
// host.rec of the older plain format is read once and written back in the store's. There is no app
// store: a purchase request is answered with a cancellation, or with a completion of the same pack
// in grant mode (demos and tests). Answers are queued and delivered by pump(), which the session
// calls at the start of each tick, so they reach the game on the game thread through the same
// down-call routing as a phone's host, never inside the button handler that asked.
#pragma once

#include <array>
#include <deque>
#include <functional>
#include <string>

#include "engine/core/key_value_store.h"
#include "engine/core/save_lock.h"
#include "host/board_view.h"
#include "host/host_bridge.h"

namespace tl {

class LocalHost : public HostServices {
 public:
  enum class StoreMode { Cancel, Grant };
  static constexpr const char* kRecordFileName = "host.rec";
  static constexpr int kAchievementCount = 5;

  /// directory holds host.rec (the save folder; empty keeps everything in memory only). The
  /// file is read now. With a lock that another copy holds, nothing is ever written.
  explicit LocalHost(std::string directory, StoreMode mode = StoreMode::Cancel,
                     const engine::SaveLock* lock = nullptr);

  void callJavaShowAds() override;
  void callJavaHideAds() override;
  void callJavaLeaderBoardSubmitScore(int score) override { submitScore(score); }
  void callJavaLeaderBoardDisplay() override;
  void callJavaAchievementUpdate1(int value) override { reportAchievement(1, value); }
  void callJavaAchievementUpdate2(int value) override { reportAchievement(2, value); }
  void callJavaAchievementUpdate3(int value) override { reportAchievement(3, value); }
  void callJavaAchievementUpdate4(int value) override { reportAchievement(4, value); }
  void callJavaAchievementUpdate5(int value) override { reportAchievement(5, value); }
  void callJavaInAppPurchase1() override { requestPurchase(1); }
  void callJavaInAppPurchase2() override { requestPurchase(2); }
  void callJavaInAppPurchase3() override { requestPurchase(3); }

  /// Delivers the purchase answers queued before this call.
  void pump();
  size_t pendingAnswers() const { return pending_.size(); }

  int bestScore() const { return bestScore_; }
  /// Told of each submitted score above the best so far, after it is kept (the board sends the
  /// run that set it).
  void setNewBestListener(std::function<void(int)> listener) { newBest_ = std::move(listener); }
  /// What the ranking panel shows of the board: what a board client last set, with the best
  /// this host knows of when it is higher; offline until a client sets one.
  BoardView boardView() const;
  void setBoardView(const BoardView& view) { board_ = view; }
  /// Called after the leaderboard call is logged: the program shows its ranking panel.
  void setLeaderboardDisplay(std::function<void()> show) { showBoard_ = std::move(show); }
  /// Steps reached on achievement 1..5 (0 for any other index).
  int achievementProgress(int index) const;
  /// Steps that complete achievement 1..5: one, except items bought (50).
  static int achievementTarget(int index);
  bool achievementUnlocked(int index) const;
  std::string recordPath() const;
  /// The store host.rec is kept in.
  engine::KeyValueStore& store() { return store_; }
  /// Its names: header line, file and folder.
  static engine::KeyValueStore::Config recordConfig();
  StoreMode storeMode() const { return mode_; }

  /// "cancel" or "grant" (the desktop program's --store option).
  static bool parseStoreMode(const std::string& text, StoreMode* out);

 private:
  void submitScore(int score);
  void reportAchievement(int index, int value);
  void requestPurchase(int pack);
  void load(const engine::SaveLock* lock);
  void loadLegacy(const std::string& text);
  void save();

  std::string directory_;
  StoreMode mode_;
  int bestScore_ = 0;
  std::array<int, kAchievementCount> progress_{};
  std::deque<int> pending_;  // 0: cancel, 1..3: pack completed
  std::function<void(int)> newBest_;
  BoardView board_;
  std::function<void()> showBoard_;
  engine::KeyValueStore store_;
};

}  // namespace tl
