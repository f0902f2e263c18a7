#include "host/host_methods.h"

namespace tl {

namespace {

// In the order of HostMethod.
constexpr HostMethodInfo kHostMethods[kHostMethodCount] = {
    {"callJavaShowAds", false},
    {"callJavaHideAds", false},
    {"callJavaLeaderBoardSubmitScore", true},
    {"callJavaLeaderBoardDisplay", false},
    {"callJavaAchievementUpdate1", true},
    {"callJavaAchievementUpdate2", true},
    {"callJavaAchievementUpdate3", true},
    {"callJavaAchievementUpdate4", true},
    {"callJavaAchievementUpdate5", true},
    {"callJavaInAppPurchase1", false},
    {"callJavaInAppPurchase2", false},
    {"callJavaInAppPurchase3", false},
};

}  // namespace

const HostMethodInfo& hostMethodInfo(HostMethod method) {
  return kHostMethods[static_cast<int>(method)];
}

void callHost(HostServices& host, HostMethod method, int arg) {
  switch (method) {
    case HostMethod::ShowAds:
      return host.callJavaShowAds();
    case HostMethod::HideAds:
      return host.callJavaHideAds();
    case HostMethod::LeaderBoardSubmitScore:
      return host.callJavaLeaderBoardSubmitScore(arg);
    case HostMethod::LeaderBoardDisplay:
      return host.callJavaLeaderBoardDisplay();
    case HostMethod::AchievementUpdate1:
      return host.callJavaAchievementUpdate1(arg);
    case HostMethod::AchievementUpdate2:
      return host.callJavaAchievementUpdate2(arg);
    case HostMethod::AchievementUpdate3:
      return host.callJavaAchievementUpdate3(arg);
    case HostMethod::AchievementUpdate4:
      return host.callJavaAchievementUpdate4(arg);
    case HostMethod::AchievementUpdate5:
      return host.callJavaAchievementUpdate5(arg);
    case HostMethod::InAppPurchase1:
      return host.callJavaInAppPurchase1();
    case HostMethod::InAppPurchase2:
      return host.callJavaInAppPurchase2();
    case HostMethod::InAppPurchase3:
      return host.callJavaInAppPurchase3();
  }
}

}  // namespace tl
