// The host bridge over a real Java VM: every up-call reaches the Java host with its name,
// signature and argument; lookups that fail and host exceptions drop one call and leave no
// exception pending; local references do not pile up; down-calls reach the current scene.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <thread>

#include "engine/core/engine.h"
#include "host/game_thread.h"
#include "host/host_bridge.h"
#include "host/jni/java_host.h"
#include "record/player_record.h"
#include "scenes/game/scene_game.h"
#include "scenes/stage_select/scene_stage_select.h"
#include "scenes/title/scene_title.h"
#include "tests/harness/log_capture.h"
#include "tests/jni/jvm_session.h"
#include "tests/jni/local_ref_counter.h"

namespace tl::test {
namespace {

// Looks only at the scene's direct children and returns the first one of type T. A null scene or
// no match gives nullptr, which the tests assert on before they use the layer.
template <class T>
T* LayerOf(engine::Scene* scene) {
  if (!scene) return nullptr;
  for (engine::Node* child : scene->getChildren()) {
    if (auto* layer = dynamic_cast<T*>(child)) return layer;
  }
  return nullptr;
}

class JvmBridgeTest : public ::testing::Test {
 protected:
  // The tests compare exact coin totals, log counts and host calls, so each starts from a reset
  // record, an empty save folder and an emptied call list. The ASSERT comes first because the rest
  // needs the folder.
  void SetUp() override {
    char pattern[] = "/tmp/tidelark-jni-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    saveDir_ = pattern;
    engine::Director::getInstance()->reset();
    log_.emplace();
    engine::setAssetRoot(TIDELARK_ASSET_DIR);
    tl::PlayerStore().clearMemory();
    tl::PlayerStore().setDirectory(saveDir_);
    ResetPlayerRecordToStaticStart();
    LoadPlayerRecord();
    g_firstGift = true;
    g_iStageNumber = 1;
    engine::Director::getInstance()->setView(std::make_unique<engine::View>("Tidelark"));
    CallHostStatic("install");
    // The host's state is static on the Java side and outlives a test, so a failure armed by an
    // earlier test is switched off and its recorded calls are thrown away.
    FailOn(nullptr);
    TakeHostCalls();
  }
  void TearDown() override {
    // The running scenes are dropped first, so whatever they do on the way out happens before the
    // record is reset and the save folder removed.
    engine::Director::getInstance()->reset();
    ResetPlayerRecordToStaticStart();
    tl::PlayerStore().clearMemory();
    log_.reset();
    std::error_code ec;
    std::filesystem::remove_all(saveDir_, ec);
    // Checked after every test, because the VM is shared and an exception left pending would break
    // the next test's JNI calls.
    EXPECT_FALSE(Env()->ExceptionCheck()) << "a Java exception was left pending";
  }

  std::vector<std::string> TakeLog() { return log_->take(); }
  // Each matching line adds 1, however often the piece occurs in it.
  static int Count(const std::vector<std::string>& log, const std::string& piece) {
    int n = 0;
    for (const std::string& line : log) n += line.find(piece) != std::string::npos;
    return n;
  }
  // Ticks without rendering, as no test here looks at what is drawn.
  void Tick(int frames) {
    for (int i = 0; i < frames; ++i) engine::Director::getInstance()->tick();
  }
  // The layer is looked up after one tick, in whichever scene the director then reports as
  // running; nullptr when that scene holds no such layer.
  SceneStageSelect* RunStageSelect() {
    engine::Director::getInstance()->runWithScene(SceneStageSelect::createScene());
    Tick(1);
    return LayerOf<SceneStageSelect>(engine::Director::getInstance()->getRunningScene());
  }
  SceneGame* RunGame() {
    engine::Director::getInstance()->runWithScene(SceneGame::createScene());
    Tick(1);
    return LayerOf<SceneGame>(engine::Director::getInstance()->getRunningScene());
  }
  // Arguments passed through an ellipsis are not converted to match the JNI signature, so the cast
  // makes sure that "(I)V" really receives a jint.
  static void Complete(int pack) { CallActivity("completePurchase", "(I)V", jint(pack)); }
  static void Cancel() { CallActivity("cancelPurchase", "()V"); }

  std::string saveDir_;
  /// From the director's reset on, so what the reset says is not among the lines read.
  std::optional<test::LogCapture> log_;
};

// The library was loaded by the test environment before the first test, so this only looks at what
// loading left behind. The path uses slashes because that is the form JNI class lookup takes.
TEST_F(JvmBridgeTest, LoadingTheLibraryKeepsTheVmAndInstallsTheJavaHost) {
  EXPECT_NE(javaHost(), nullptr);
  EXPECT_STREQ(kHostActivityClassPath, "org/tidelark/app/TidelarkActivity");
}

TEST_F(JvmBridgeTest, EveryUpCallReachesTheHostWithItsSignatureAndArgument) {
  // The two extreme values show that the argument crosses as a full 32-bit int. The lowest is
  // written as -2147483647 - 1 because 2147483648 does not fit an int before the minus is applied.
  const struct {
    std::function<void()> call;
    const char* expected;
  } cases[] = {
      {callJavaShowAds, "callJavaShowAds"},
      {callJavaHideAds, "callJavaHideAds"},
      {[] { callJavaLeaderBoardSubmitScore(1234); }, "callJavaLeaderBoardSubmitScore 1234"},
      {callJavaLeaderBoardDisplay, "callJavaLeaderBoardDisplay"},
      {[] { callJavaAchievementUpdate1(0); }, "callJavaAchievementUpdate1 0"},
      {[] { callJavaAchievementUpdate2(0); }, "callJavaAchievementUpdate2 0"},
      {[] { callJavaAchievementUpdate3(1); }, "callJavaAchievementUpdate3 1"},
      {[] { callJavaAchievementUpdate4(-2147483647 - 1); },
       "callJavaAchievementUpdate4 -2147483648"},
      {[] { callJavaAchievementUpdate5(2147483647); }, "callJavaAchievementUpdate5 2147483647"},
      {callJavaInAppPurchase1, "callJavaInAppPurchase1"},
      {callJavaInAppPurchase2, "callJavaInAppPurchase2"},
      {callJavaInAppPurchase3, "callJavaInAppPurchase3"},
  };
  for (const auto& c : cases) {
    c.call();
    // TakeHostCalls() empties the list, so equality with a single entry also proves that the call
    // set off no other.
    EXPECT_EQ(TakeHostCalls(), std::vector<std::string>{c.expected});
  }
  EXPECT_EQ(Count(TakeLog(), "host bridge"), 0) << "no lookup failed and nothing was raised";
}

// A JNIEnv is valid only on its own thread, so the bridge cannot reuse the main thread's here. The
// join comes before the list is read, so both calls have finished by then.
TEST_F(JvmBridgeTest, UpCallFromAThreadTheVmDidNotStartAttachesIt) {
  std::thread worker([] {
    callJavaShowAds();
    callJavaAchievementUpdate3(1);
  });
  worker.join();
  EXPECT_EQ(TakeHostCalls(),
            (std::vector<std::string>{"callJavaShowAds", "callJavaAchievementUpdate3 1"}));
}

TEST_F(JvmBridgeTest, MissingHostMethodOrClassDropsOnlyThatCall) {
  // Java methods are found by name and signature together, so a method that exists still fails
  // when hasArg asks for the other form: callJavaShowAds takes no argument,
  // callJavaAchievementUpdate1 needs one.
  const struct {
    const char* classPath;
    const char* method;
    bool hasArg;
    const char* raised;
  } cases[] = {
      {kHostActivityClassPath, "callJavaNoSuchMethod", false, "NoSuchMethodError"},
      {kHostActivityClassPath, "callJavaShowAds", true, "NoSuchMethodError"},  // "(I)V"
      {kHostActivityClassPath, "callJavaAchievementUpdate1", false, "NoSuchMethodError"},
      {"org/tidelark/app/NoSuchActivity", "callJavaShowAds", false, "ClassNotFoundException"},
      {"org/tidelark/app/BareActivity", "callJavaHideAds", false, "NoSuchMethodError"},
      {"java/lang/Object", "callJavaHideAds", false, "NoSuchMethodError"},  // no getActivityObject
  };
  for (const auto& c : cases) {
    EXPECT_FALSE(jni::callHostMethod(c.classPath, c.method, c.hasArg, 5)) << c.method;
    EXPECT_FALSE(Env()->ExceptionCheck()) << c.classPath << " " << c.method;
    // TakeLog() empties the capture, so each case counts only its own lines and must have logged
    // its error exactly once.
    EXPECT_EQ(Count(TakeLog(), c.raised), 1) << c.classPath << " " << c.method;
    EXPECT_TRUE(TakeHostCalls().empty());
    callJavaLeaderBoardDisplay();
    EXPECT_EQ(TakeHostCalls(), std::vector<std::string>{"callJavaLeaderBoardDisplay"})
        << "the next up-call still goes through";
  }
}

// Walks the host through three states: no activity, an object of another class, and a proper
// activity again. The list is read only after the last install, which also shows that dropped
// calls are not kept and delivered later.
TEST_F(JvmBridgeTest, NoActivityOrAnObjectOfAnotherClassDropsTheCall) {
  CallHostStatic("uninstall");
  callJavaShowAds();
  EXPECT_EQ(Count(TakeLog(), "no host activity, callJavaShowAds dropped"), 1);
  CallHostStatic("installStranger");
  callJavaLeaderBoardSubmitScore(10);
  EXPECT_EQ(Count(TakeLog(), "callJavaLeaderBoardSubmitScore dropped"), 1);
  CallHostStatic("install");
  EXPECT_TRUE(TakeHostCalls().empty());
}

TEST_F(JvmBridgeTest, ExceptionFromTheHostIsLoggedAndCleared) {
  // The failure is armed for this one name, so callJavaHideAds below still succeeds. The host
  // records a call before it throws, which is why the refused call is in the expected list too.
  FailOn("callJavaInAppPurchase2");
  callJavaInAppPurchase2();
  EXPECT_FALSE(Env()->ExceptionCheck());
  const auto log = TakeLog();
  EXPECT_EQ(Count(log,
                  "callJavaInAppPurchase2 raised java.lang.IllegalStateException: host "
                  "refuses callJavaInAppPurchase2"),
            1);
  // Under checked JNI the next call would abort the VM if the exception were still pending.
  callJavaHideAds();
  EXPECT_EQ(TakeHostCalls(),
            (std::vector<std::string>{"callJavaInAppPurchase2", "callJavaHideAds"}));
}

// Searched for in the VM's own output, not in the engine's log.
constexpr const char* kLocalRefWarning = "JNI local refs";

// Four calls in each of 2500 rounds make 10000. Two take no argument and two take an int, so both
// signatures are exercised. The unused parameter gives the function the shape CaptureStdout()
// expects.
void TenThousandUpCalls(void*) {
  for (int i = 0; i < 2500; ++i) {
    callJavaShowAds();
    callJavaAchievementUpdate3(1);
    callJavaInAppPurchase1();
    callJavaLeaderBoardSubmitScore(i);
  }
}

TEST_F(JvmBridgeTest, TenThousandUpCallsLeaveNoLocalReferencesBehind) {
  // The counter itself: a reference made and not deleted shows.
  {
    LocalRefCounter count(Env());
    jstring leak = Env()->NewStringUTF("leak");
    EXPECT_EQ(count.live(), 1) << "the counter missed a deliberate leak";
    Env()->DeleteLocalRef(leak);
    EXPECT_EQ(count.live(), 0);
  }

  {
    // Each counter has a block of its own, so that it is gone before the next one starts counting.
    LocalRefCounter count(Env());
    TenThousandUpCalls(nullptr);
    EXPECT_EQ(count.live(), 0) << "local references piled up on the main thread";
  }
  EXPECT_EQ(HostCallCount(), 10000);
  // Taking the calls also brings the host's count back to zero; the worker's check below expects
  // 10000 again, not 20000.
  TakeHostCalls();

  // A thread of our own never returns to Java, so nothing would ever free a leaked reference.
  long onWorker = -1;
  std::thread worker([&onWorker] {
    JNIEnv* env = nullptr;
    // Attached once for the whole run rather than per call, so references left by any of the 10000
    // calls would add up. It also provides the env that the counter needs.
    if (Vm()->AttachCurrentThread(reinterpret_cast<void**>(&env), nullptr) != JNI_OK) return;
    {
      // The inner block ends the counter before the detach, after which this env may no longer be
      // used.
      LocalRefCounter count(env);
      TenThousandUpCalls(nullptr);
      onWorker = count.live();
    }
    Vm()->DetachCurrentThread();
  });
  worker.join();
  EXPECT_EQ(onWorker, 0) << "local references piled up on an attached thread";
  EXPECT_EQ(HostCallCount(), 10000);
  TakeHostCalls();

  // Checked JNI agrees, on JDK builds whose checks report a frame holding more local
  // references than it planned for (not every build does).
  const std::string leak = CaptureStdout(
      [](void*) {
        JNIEnv* env = Env();
        // A probe that breaks the rule on purpose: 64 references in a frame opened for 16. Popping
        // the frame frees them all, so the probe leaves nothing behind.
        env->PushLocalFrame(16);
        for (int i = 0; i < 64; ++i) env->NewStringUTF("leak");
        env->GetVersion();
        env->PopLocalFrame(nullptr);
      },
      nullptr);
  // If the deliberate excess drew no warning, silence from the real run would prove nothing, so
  // the test ends here with the counter's results.
  if (leak.find(kLocalRefWarning) == std::string::npos) return;
  const std::string onMain = CaptureStdout(TenThousandUpCalls, nullptr);
  EXPECT_TRUE(onMain.find(kLocalRefWarning) == std::string::npos)
      << "checked JNI saw local references pile up: " << onMain.substr(0, 2000);
  TakeHostCalls();
}

TEST_F(JvmBridgeTest, SetContentTypeReturnsOneAndLogsItsArgument) {
  // The first down-call with a result: the 7 must come out in the log, while the returned 1 does
  // not depend on it being echoed back.
  EXPECT_EQ(CallActivityInt("setContentType", "(I)I", jint(7)), 1);
  EXPECT_EQ(Count(TakeLog(), "Test : Java에서 호출한 .so 라이브러리 안에 있는 함수 : 7"), 1);
}

// A paid pack lands even with no scene to answer; no scene operation runs.
TEST_F(JvmBridgeTest, DownCallBeforeAnySceneCreditsTheRecordOnly) {
  // With no scene, the index is 0 and the pointer null. Both are asserted first, since a scene
  // left over from another test would make the rest meaningless.
  ASSERT_EQ(g_SceneIndex, 0);
  ASSERT_EQ(g_CurrentScene, nullptr);
  for (int pack = 1; pack <= 3; ++pack) Complete(pack);
  Cancel();
  // Packs 1, 2 and 3 are worth 1000, 2500 and 5000 coins, 8500 together from a start of 0.
  EXPECT_EQ(g_coinCount, 1000 + 2500 + 5000);
  const auto log = TakeLog();
  EXPECT_EQ(Count(log, "Test : Java에서 호출1"), 1);
  EXPECT_EQ(Count(log, "Test : Java에서 호출2"), 1);
  EXPECT_EQ(Count(log, "Test : Java에서 호출3"), 1);
  EXPECT_EQ(Count(log, "Test : Java에서 호출(취소) g_SceneIndex : 0"), 1);
  // This line comes from a scene's own handler, so a count of zero shows that none was called.
  EXPECT_EQ(Count(log, "OnCompleteInAppPurchase"), 0);
}

TEST_F(JvmBridgeTest, DownCallReachesTheStageSelectScene) {
  SceneStageSelect* select = RunStageSelect();
  ASSERT_NE(select, nullptr);
  ASSERT_EQ(g_SceneIndex, 1);
  Complete(2);
  EXPECT_EQ(g_coinCount, 2500);
  EXPECT_EQ(Count(TakeLog(), "OnCompleteInAppPurchaseCoin2"), 1);
  // Set by hand, as no purchase was started here; without it the flag could be false all along and
  // the cancel would prove nothing.
  select->isPurchasePending = true;
  Cancel();
  EXPECT_EQ(Count(TakeLog(), "Test : Java에서 호출(취소) g_SceneIndex : 1"), 1);
  EXPECT_FALSE(select->isPurchasePending);
}

TEST_F(JvmBridgeTest, DownCallReachesTheRunScene) {
  SceneGame* game = RunGame();
  ASSERT_NE(game, nullptr);
  ASSERT_EQ(g_SceneIndex, 2);
  // Also empties the list of the call made on entering the scene.
  EXPECT_EQ(TakeHostCalls(), std::vector<std::string>{"callJavaHideAds"})
      << "entering the stage hides the ads through the Java host";
  Complete(1);
  Complete(3);
  // Pack 1 and pack 3: 1000 + 5000.
  EXPECT_EQ(g_coinCount, 6000);
  game->isPurchasePending = true;
  Cancel();
  EXPECT_EQ(Count(TakeLog(), "Test : Java에서 호출(취소) g_SceneIndex : 2"), 1);
  EXPECT_FALSE(game->isPurchasePending);
}

TEST_F(JvmBridgeTest, DownCallFromAJavaThreadWaitsForTheNextTick) {
  setGameThread(std::this_thread::get_id());  // as the app does at launch
  // Work queued from other threads runs at the start of a tick. Without this hook the purchase
  // below would stay in the queue.
  engine::Director::getInstance()->setTickStartHook(runQueuedWork);
  ASSERT_NE(RunStageSelect(), nullptr);
  TakeLog();
  CallActivity("completePurchaseOnThread", "(I)V", jint(3));
  EXPECT_FALSE(Env()->ExceptionCheck());
  // The call came in on another thread, so neither the coins nor the log line may appear yet; the
  // tick below turns 0 into 5000.
  EXPECT_EQ(g_coinCount, 0) << "credited off the game thread";
  EXPECT_EQ(Count(TakeLog(), "Test : Java에서 호출3"), 0);
  Tick(1);
  EXPECT_EQ(g_coinCount, 5000);
  EXPECT_EQ(Count(TakeLog(), "Test : Java에서 호출3"), 1);
  // The game thread is a process-wide setting, so it goes back to the id that stands for no
  // thread; the other tests run without one.
  setGameThread(std::thread::id());
}

TEST_F(JvmBridgeTest, DuringTheSlideTheDownCallReachesTheIncomingRunScene) {
  SceneStageSelect* select = RunStageSelect();
  ASSERT_NE(select, nullptr);
  engine::Director* d = engine::Director::getInstance();
  // At 60 ticks a second the 0.3 s slide lasts about 18 ticks: two ticks land inside it with both
  // scenes alive, and the 30 further ticks below run past its end.
  d->replaceScene(SceneGame::createScene(), engine::Transition::slideInFromRight(0.3f));
  Tick(2);
  ASSERT_TRUE(d->isInTransition());
  auto* game = LayerOf<SceneGame>(d->getIncomingScene());
  ASSERT_NE(game, nullptr);
  // Both flags are set so that the cancel shows which scene it reached: only the incoming one may
  // be cleared.
  select->isPurchasePending = true;
  game->isPurchasePending = true;
  Cancel();
  EXPECT_FALSE(game->isPurchasePending);
  EXPECT_TRUE(select->isPurchasePending);
  Complete(1);
  EXPECT_EQ(g_coinCount, 1000);
  Tick(30);
  EXPECT_FALSE(d->isInTransition());
  // The outgoing scene leaves at the end of the slide, and its exit must not wipe the pointer the
  // incoming scene has already set.
  EXPECT_EQ(g_CurrentScene, static_cast<void*>(game));
}

TEST_F(JvmBridgeTest, DownCallAfterTheSceneWasDestroyedCreditsTheRecordOnly) {
  ASSERT_NE(RunGame(), nullptr);
  engine::Director* d = engine::Director::getInstance();
  d->replaceScene(SceneTitle::createScene(), engine::Transition::slideInFromLeft(0.3f));
  // 40 ticks are well past the 0.3 s slide, so the run scene has been destroyed by now.
  Tick(40);
  ASSERT_FALSE(d->isInTransition());
  // The down-calls go by this pointer; if it still held the destroyed scene, the two calls below
  // would reach freed memory.
  EXPECT_EQ(g_CurrentScene, nullptr);
  TakeLog();
  Complete(3);
  Cancel();
  EXPECT_EQ(g_coinCount, 5000);
  const auto log = TakeLog();
  EXPECT_EQ(Count(log, "Test : Java에서 호출3"), 1);
  // The title scene leaves the index at 0, the same as before any scene ran.
  EXPECT_EQ(Count(log, "Test : Java에서 호출(취소) g_SceneIndex : 0"), 1);
  EXPECT_EQ(Count(log, "OnCompleteInAppPurchase"), 0);
}

}  // namespace
}  // namespace tl::test
