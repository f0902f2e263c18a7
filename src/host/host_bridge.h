// Calls into the host activity (ads, leaderboard, achievements, purchases) and the routing of
// the host's purchase callbacks to the current scene.
#pragma once

#include "host/host_services.h"
#include "host/purchase_listener.h"

namespace tl {

// Up-calls, one per line of host_call_list.h. Each is dropped silently when the host cannot be
// reached.
#define TL_HOST_CALL(method, name, arg) void name(TL_HOST_PARAMS_##arg);
#include "host/host_call_list.h"
#undef TL_HOST_CALL

// Down-calls, as the host makes them. One that arrives on another thread than the game's
// waits for the start of the next tick (game_thread.h). Each logs its line, then reaches
// the current scene through g_SceneIndex and g_CurrentScene: nothing while g_CurrentScene is
// null or g_SceneIndex names no scene kind.
int nativeSetContentType(int value);
void nativeCompleteInAppPurchaseCoin1();
void nativeCompleteInAppPurchaseCoin2();
void nativeCompleteInAppPurchaseCoin3();
void nativeCancelInAppPurchase();

/// A host's answer to a purchase request as one number, the form the local host queues and a
/// script writes: 1 to 3 makes that pack's completion down-call, 0 the cancellation.
void answerPurchase(int pack);

/// Where up-calls go when no Java VM runs (desktop, browser, tests): set by the platform.
/// Not owned; nullptr drops every up-call (the default without a JVM).
void setHostServices(HostServices* services);
HostServices* hostServices();

/// The host activity reached over JNI, installed by the native library when a Java VM loads it.
/// While set it takes every up-call in place of hostServices(). Not owned.
void setJavaHost(HostServices* javaHost);
HostServices* javaHost();

/// The class path of the host activity: used for every lookup, and spelled out in the JNI
/// export names of the five native methods.
constexpr const char* kHostActivityClassPath = "org/tidelark/app/TidelarkActivity";

/// Values of g_SceneIndex.
constexpr int kSceneIndexNone = 0;
constexpr int kSceneIndexStageSelect = 1;
constexpr int kSceneIndexGame = 2;

/// A scene that just entered the stage receives the host's callbacks from now on:
/// g_CurrentScene names scene and g_SceneIndex its kind (kSceneIndexGame or
/// kSceneIndexStageSelect); the callbacks go to listener, the scene's coin shop. Not owned.
void SetCurrentScene(int sceneIndex, void* scene, PurchaseListener* listener);
/// A scene leaving the stage, or destroyed, stops receiving them, unless a successor that
/// entered first already took its place.
void ForgetCurrentScene(const void* scene);

}  // namespace tl
