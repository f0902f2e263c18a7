// Up-calls go to the Java host when a VM loaded us, else to the platform's HostServices.
// Down-calls reach the current scene through g_SceneIndex and g_CurrentScene.
#include "host/host_bridge.h"

#include "record/player_record.h"
#include "engine/core/log.h"
#include "scenes/game/scene_game.h"
#include "scenes/stage_select/scene_stage_select.h"
#include "shared/coin_shop.h"

namespace tl {

namespace {

HostServices* gHostServices = nullptr;  // not owned
HostServices* gJavaHost = nullptr;      // not owned

void upCall(const char* name, bool hasArg, int arg) {
  if (HostServices* host = gJavaHost ? gJavaHost : gHostServices) host->upCall(name, hasArg, arg);
}

// The scene kind comes from the index alone; g_CurrentScene was stored as that very type.
void routeToCurrentScene(void (CoinShop::*operation)()) {
  if (!g_CurrentScene) return;
  CoinShop* shop = nullptr;
  if (g_SceneIndex == kSceneIndexGame) {
    shop = static_cast<SceneGame*>(g_CurrentScene);
  } else if (g_SceneIndex == kSceneIndexStageSelect) {
    shop = static_cast<SceneStageSelect*>(g_CurrentScene);
  }
  if (shop) (shop->*operation)();
}

}  // namespace

void SetCurrentScene(SceneGame* scene) {
  g_CurrentScene = static_cast<void*>(scene);
  g_SceneIndex = kSceneIndexGame;
}

void SetCurrentScene(SceneStageSelect* scene) {
  g_CurrentScene = static_cast<void*>(scene);
  g_SceneIndex = kSceneIndexStageSelect;
}

void ForgetCurrentScene(const void* scene) {
  if (g_CurrentScene != scene) return;
  g_CurrentScene = nullptr;
  g_SceneIndex = kSceneIndexNone;
}

void setHostServices(HostServices* services) {
  gHostServices = services;
}
HostServices* hostServices() {
  return gHostServices;
}
void setJavaHost(HostServices* host) {
  gJavaHost = host;
}
HostServices* javaHost() {
  return gJavaHost;
}

void callJavaShowAds() {
  upCall("callJavaShowAds", false, 0);
}
void callJavaHideAds() {
  upCall("callJavaHideAds", false, 0);
}
void callJavaLeaderBoardSubmitScore(int score) {
  upCall("callJavaLeaderBoardSubmitScore", true, score);
}
void callJavaLeaderBoardDisplay() {
  upCall("callJavaLeaderBoardDisplay", false, 0);
}
void callJavaAchievementUpdate1(int value) {
  upCall("callJavaAchievementUpdate1", true, value);
}
void callJavaAchievementUpdate2(int value) {
  upCall("callJavaAchievementUpdate2", true, value);
}
void callJavaAchievementUpdate3(int value) {
  upCall("callJavaAchievementUpdate3", true, value);
}
void callJavaAchievementUpdate4(int value) {
  upCall("callJavaAchievementUpdate4", true, value);
}
void callJavaAchievementUpdate5(int value) {
  upCall("callJavaAchievementUpdate5", true, value);
}
void callJavaInAppPurchase1() {
  upCall("callJavaInAppPurchase1", false, 0);
}
void callJavaInAppPurchase2() {
  upCall("callJavaInAppPurchase2", false, 0);
}
void callJavaInAppPurchase3() {
  upCall("callJavaInAppPurchase3", false, 0);
}

int nativeSetContentType(int value) {
  engine::log("Test : Java에서 호출한 .so 라이브러리 안에 있는 함수 : %d", value);
  return 1;
}

void nativeCompleteInAppPurchaseCoin1() {
  engine::log("Test : Java에서 호출1");
  routeToCurrentScene(&CoinShop::OnCompleteInAppPurchaseCoin1);
}

void nativeCompleteInAppPurchaseCoin2() {
  engine::log("Test : Java에서 호출2");
  routeToCurrentScene(&CoinShop::OnCompleteInAppPurchaseCoin2);
}

void nativeCompleteInAppPurchaseCoin3() {
  engine::log("Test : Java에서 호출3");
  routeToCurrentScene(&CoinShop::OnCompleteInAppPurchaseCoin3);
}

void nativeCancelInAppPurchase() {
  engine::log("Test : Java에서 호출(취소) g_SceneIndex : %d", g_SceneIndex);
  routeToCurrentScene(&CoinShop::OnCancelInAppPurchase);
}

}  // namespace tl
