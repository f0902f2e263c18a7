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
PurchaseListener* currentListener() {
  if (!g_CurrentScene) return nullptr;
  if (g_SceneIndex != kSceneIndexGame && g_SceneIndex != kSceneIndexStageSelect) return nullptr;
  if (g_CurrentScene != gListenerScene) return nullptr;
  return gListener;
}

void routeToCurrentScene(void (PurchaseListener::*operation)()) {
  if (PurchaseListener* listener = currentListener()) (listener->*operation)();
}

// The player paid: the coins land whichever scene is up, the scene's own effects only where
// there is a coin shop to answer.
void routeCompletion(void (PurchaseListener::*operation)(), int coins) {
  if (PurchaseListener* listener = currentListener()) {
    (listener->*operation)();
    return;
  }
  CreditPurchasedCoins(coins);
  engine::log("purchase of %d coins completed without a coin shop on screen; credited and saved",
              coins);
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

#define TL_HOST_CALL(method, name, arg)                        \
  void name(TL_HOST_PARAMS_##arg) {                            \
    if (HostServices* h = host()) h->name(TL_HOST_ARGS_##arg); \
  }
#include "host/host_call_list.h"
#undef TL_HOST_CALL

int nativeSetContentType(int value) {
  runOnGameThread(
      [value] { engine::log("Test : Java에서 호출한 .so 라이브러리 안에 있는 함수 : %d", value); });
  return 1;
}

void nativeCompleteInAppPurchaseCoin1() {
  runOnGameThread([] {
    engine::log("Test : Java에서 호출1");
    routeCompletion(&PurchaseListener::OnCompleteInAppPurchaseCoin1, kPackCoins1);
  });
}

void nativeCompleteInAppPurchaseCoin2() {
  runOnGameThread([] {
    engine::log("Test : Java에서 호출2");
    routeCompletion(&PurchaseListener::OnCompleteInAppPurchaseCoin2, kPackCoins2);
  });
}

void nativeCompleteInAppPurchaseCoin3() {
  runOnGameThread([] {
    engine::log("Test : Java에서 호출3");
    routeCompletion(&PurchaseListener::OnCompleteInAppPurchaseCoin3, kPackCoins3);
  });
}

void nativeCancelInAppPurchase() {
  runOnGameThread([] {
    engine::log("Test : Java에서 호출(취소) g_SceneIndex : %d", g_SceneIndex);
    routeToCurrentScene(&PurchaseListener::OnCancelInAppPurchase);
  });
}

void answerPurchase(int pack) {
  switch (pack) {
    case 1:
      return nativeCompleteInAppPurchaseCoin1();
    case 2:
      return nativeCompleteInAppPurchaseCoin2();
    case 3:
      return nativeCompleteInAppPurchaseCoin3();
    default:
      return nativeCancelInAppPurchase();
  }
}

}  // namespace tl
