// The twelve host methods as data: their Java names and whether they take an int, for the JNI
// lookups and for the hosts that keep a record of the calls.
#pragma once

#include "host/host_services.h"

namespace tl {

enum class HostMethod {
  ShowAds,
  HideAds,
  LeaderBoardSubmitScore,
  LeaderBoardDisplay,
  AchievementUpdate1,
  AchievementUpdate2,
  AchievementUpdate3,
  AchievementUpdate4,
  AchievementUpdate5,
  InAppPurchase1,
  InAppPurchase2,
  InAppPurchase3,
};
constexpr int kHostMethodCount = 12;

struct HostMethodInfo {
  const char* name;  // the host activity's method, "callJavaShowAds"
  bool takesInt;     // "(I)V" when true, else "()V"
};
const HostMethodInfo& hostMethodInfo(HostMethod method);

/// Makes the call that (method, arg) stands for on host; arg is ignored by methods taking none.
void callHost(HostServices& host, HostMethod method, int arg);

/// A host that takes every up-call as one (method, arg) pair: records and test doubles.
class HostCallSink : public HostServices {
 public:
  void callJavaShowAds() final { onHostCall(HostMethod::ShowAds, 0); }
  void callJavaHideAds() final { onHostCall(HostMethod::HideAds, 0); }
  void callJavaLeaderBoardSubmitScore(int score) final {
    onHostCall(HostMethod::LeaderBoardSubmitScore, score);
  }
  void callJavaLeaderBoardDisplay() final { onHostCall(HostMethod::LeaderBoardDisplay, 0); }
  void callJavaAchievementUpdate1(int v) final { onHostCall(HostMethod::AchievementUpdate1, v); }
  void callJavaAchievementUpdate2(int v) final { onHostCall(HostMethod::AchievementUpdate2, v); }
  void callJavaAchievementUpdate3(int v) final { onHostCall(HostMethod::AchievementUpdate3, v); }
  void callJavaAchievementUpdate4(int v) final { onHostCall(HostMethod::AchievementUpdate4, v); }
  void callJavaAchievementUpdate5(int v) final { onHostCall(HostMethod::AchievementUpdate5, v); }
  void callJavaInAppPurchase1() final { onHostCall(HostMethod::InAppPurchase1, 0); }
  void callJavaInAppPurchase2() final { onHostCall(HostMethod::InAppPurchase2, 0); }
  void callJavaInAppPurchase3() final { onHostCall(HostMethod::InAppPurchase3, 0); }

 protected:
  /// arg is 0 for the methods that take none.
  virtual void onHostCall(HostMethod method, int arg) = 0;
};

}  // namespace tl
