// Up-calls go to the Java host when a VM loaded us, else to the platform's HostServices.
// Down-calls reach the current scene through g_SceneIndex and g_CurrentScene.
#include "host/host_bridge.h"

#include "engine/core/log.h"
#include "host/game_thread.h"
#include "record/player_record.h"

namespace tl {

namespace {

HostServices* gHostServices = nullptr;  // not owned
HostServices* gJavaHost = nullptr;      // not owned

HostServices* host() {
  return gJavaHost ? gJavaHost : gHostServices;
}

// The scene that registered last, and its listener: what g_CurrentScene names while nobody
// else wrote the globals.
const void* gListenerScene = nullptr;
PurchaseListener* gListener = nullptr;  // not owned

// Both scene kinds answer through the same listener; an index of no kind reaches nothing.
void routeToCurrentScene(void (PurchaseListener::*operation)()) {
  if (!g_CurrentScene) return;
  if (g_SceneIndex != kSceneIndexGame && g_SceneIndex != kSceneIndexStageSelect) return;
  if (g_CurrentScene != gListenerScene || !gListener) return;
  (gListener->*operation)();
}

}  // namespace

void SetCurrentScene(int sceneIndex, void* scene, PurchaseListener* listener) {
  g_CurrentScene = scene;
  g_SceneIndex = sceneIndex;
  gListenerScene = scene;
  gListener = listener;
}

void ForgetCurrentScene(const void* scene) {
  // The listener goes with its scene even if the globals were written behind our back.
  if (gListenerScene == scene) {
    gListenerScene = nullptr;
    gListener = nullptr;
  }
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
  runOnGameThread(
      [value] { engine::log("Test : Java에서 호출한 .so 라이브러리 안에 있는 함수 : %d", value); });
  return 1;
}

void nativeCompleteInAppPurchaseCoin1() {
  runOnGameThread([] {
    engine::log("Test : Java에서 호출1");
    routeToCurrentScene(&PurchaseListener::OnCompleteInAppPurchaseCoin1);
  });
}

void nativeCompleteInAppPurchaseCoin2() {
  runOnGameThread([] {
    engine::log("Test : Java에서 호출2");
    routeToCurrentScene(&PurchaseListener::OnCompleteInAppPurchaseCoin2);
  });
}

void nativeCompleteInAppPurchaseCoin3() {
  runOnGameThread([] {
    engine::log("Test : Java에서 호출3");
    routeToCurrentScene(&PurchaseListener::OnCompleteInAppPurchaseCoin3);
  });
}

void nativeCancelInAppPurchase() {
  runOnGameThread([] {
    engine::log("Test : Java에서 호출(취소) g_SceneIndex : %d", g_SceneIndex);
    routeToCurrentScene(&PurchaseListener::OnCancelInAppPurchase);
  });
}

}  // namespace tl
