// Up-calls go to the Java host when a VM loaded us, else to the platform's HostServices.
// Down-calls reach the current scene through g_SceneIndex and g_CurrentScene.
#include "host/host_bridge.h"

#include "engine/core/log.h"
#include "record/player_record.h"
#include "scenes/game/scene_game.h"
#include "scenes/stage_select/scene_stage_select.h"
#include "shared/coin_shop.h"

namespace tl {

namespace {

HostServices* gHostServices = nullptr;  // not owned
HostServices* gJavaHost = nullptr;      // not owned

HostServices* host() {
  return gJavaHost ? gJavaHost : gHostServices;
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
  if (HostServices* h = host()) h->callJavaShowAds();
}
void callJavaHideAds() {
  if (HostServices* h = host()) h->callJavaHideAds();
}
void callJavaLeaderBoardSubmitScore(int score) {
  if (HostServices* h = host()) h->callJavaLeaderBoardSubmitScore(score);
}
void callJavaLeaderBoardDisplay() {
  if (HostServices* h = host()) h->callJavaLeaderBoardDisplay();
}
void callJavaAchievementUpdate1(int value) {
  if (HostServices* h = host()) h->callJavaAchievementUpdate1(value);
}
void callJavaAchievementUpdate2(int value) {
  if (HostServices* h = host()) h->callJavaAchievementUpdate2(value);
}
void callJavaAchievementUpdate3(int value) {
  if (HostServices* h = host()) h->callJavaAchievementUpdate3(value);
}
void callJavaAchievementUpdate4(int value) {
  if (HostServices* h = host()) h->callJavaAchievementUpdate4(value);
}
void callJavaAchievementUpdate5(int value) {
  if (HostServices* h = host()) h->callJavaAchievementUpdate5(value);
}
void callJavaInAppPurchase1() {
  if (HostServices* h = host()) h->callJavaInAppPurchase1();
}
void callJavaInAppPurchase2() {
  if (HostServices* h = host()) h->callJavaInAppPurchase2();
}
void callJavaInAppPurchase3() {
  if (HostServices* h = host()) h->callJavaInAppPurchase3();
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
