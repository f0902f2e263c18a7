// What the game asks of its host: one method per host activity method. The Java host, the
// desktop host and the browser host implement it; the bridge's free functions pick one.
#pragma once

namespace tl {

class HostServices {
 public:
  virtual ~HostServices() = default;
  virtual void callJavaShowAds() = 0;
  virtual void callJavaHideAds() = 0;
  virtual void callJavaLeaderBoardSubmitScore(int score) = 0;
  virtual void callJavaLeaderBoardDisplay() = 0;
  /// 900 shells, high score 300, items bought (1 per item), high score 600, high score 1000.
  virtual void callJavaAchievementUpdate1(int value) = 0;
  virtual void callJavaAchievementUpdate2(int value) = 0;
  virtual void callJavaAchievementUpdate3(int value) = 0;
  virtual void callJavaAchievementUpdate4(int value) = 0;
  virtual void callJavaAchievementUpdate5(int value) = 0;
  /// Start the purchase of coin pack 1, 2 or 3; the answer comes back as a down-call.
  virtual void callJavaInAppPurchase1() = 0;
  virtual void callJavaInAppPurchase2() = 0;
  virtual void callJavaInAppPurchase3() = 0;
};

}  // namespace tl
