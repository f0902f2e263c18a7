// Up-calls reach the platform's host services; the host's purchase answers reach the scene
// that is current by g_SceneIndex and g_CurrentScene, and never a scene that is gone.
#include <functional>
#include <thread>
#include <utility>

#include "app/game_app.h"
#include "host/game_thread.h"
#include "scene_fixture.h"

namespace tl::test {
namespace {

// Each up-call is made alone and the whole list of recorded calls is compared, so a call that
// reached the host twice, or under a neighbour's name, fails. A call with an argument is recorded
// as its name, a space and the number. The arguments include a negative and the largest int, which
// have to pass unchanged.
TEST_F(SceneBridgeTest, EveryUpCallReachesTheHostWithItsNameAndArgument) {
  const struct {
    std::function<void()> call;
    const char* expected;
  } cases[] = {
      {callJavaShowAds, "callJavaShowAds"},
      {callJavaHideAds, "callJavaHideAds"},
      {[] { callJavaLeaderBoardSubmitScore(1234); }, "callJavaLeaderBoardSubmitScore 1234"},
      {callJavaLeaderBoardDisplay, "callJavaLeaderBoardDisplay"},
      {[] { callJavaAchievementUpdate1(0); }, "callJavaAchievementUpdate1 0"},
      {[] { callJavaAchievementUpdate2(-7); }, "callJavaAchievementUpdate2 -7"},
      {[] { callJavaAchievementUpdate3(1); }, "callJavaAchievementUpdate3 1"},
      {[] { callJavaAchievementUpdate4(2147483647); }, "callJavaAchievementUpdate4 2147483647"},
      {[] { callJavaAchievementUpdate5(0); }, "callJavaAchievementUpdate5 0"},
      {callJavaInAppPurchase1, "callJavaInAppPurchase1"},
      {callJavaInAppPurchase2, "callJavaInAppPurchase2"},
      {callJavaInAppPurchase3, "callJavaInAppPurchase3"},
  };
  for (const auto& c : cases) {
    // Without this the list would still hold the calls of the earlier rows.
    host.calls.clear();
    c.call();
    EXPECT_EQ(host.calls, std::vector<std::string>{c.expected});
  }
}

// Hosts that pass calls on (the scripted runs' recorder) rebuild each call from its method.
TEST(HostMethodTest, EveryMethodIsPassedOnAsItself) {
  struct Sink : HostCallSink {
    std::vector<std::pair<HostMethod, int>> seen;
    void onHostCall(HostMethod method, int arg) override { seen.emplace_back(method, arg); }
  } sink;
  // The cast relies on the methods being numbered from 0 to kHostMethodCount - 1 without gaps.
  for (int i = 0; i < kHostMethodCount; ++i) {
    const auto method = static_cast<HostMethod>(i);
    // Methods that take an int get a number of their own, such as 102 for method 2, so a lost or
    // fixed argument shows. The others are expected to report 0.
    const int arg = hostMethodInfo(method).takesInt ? 100 + i : 0;
    sink.seen.clear();
    callHost(sink, method, arg);
    // Stops the test here if nothing arrived, as the next checks read the first entry.
    ASSERT_EQ(sink.seen.size(), 1u) << hostMethodInfo(method).name;
    EXPECT_EQ(sink.seen[0].first, method) << hostMethodInfo(method).name;
    EXPECT_EQ(sink.seen[0].second, arg) << hostMethodInfo(method).name;
  }
}

TEST_F(SceneBridgeTest, UpCallsWithoutAHostAreDroppedAndAJavaHostComesFirst) {
  // The fixture's host is taken away, so its empty list shows that the calls did not reach it by
  // some other way.
  setHostServices(nullptr);
  callJavaShowAds();
  callJavaInAppPurchase1();
  EXPECT_TRUE(host.calls.empty());

  RecordingHost java;
  setHostServices(&host);
  // Both hosts are set at this point, which is what puts their order to the test.
  setJavaHost(&java);
  callJavaHideAds();
  // The Java host is a local of this test; the pointer to it is cleared before it goes out of
  // scope.
  setJavaHost(nullptr);
  EXPECT_EQ(java.calls, std::vector<std::string>{"callJavaHideAds"});
  EXPECT_TRUE(host.calls.empty()) << "the Java host took the call";
}

TEST_F(SceneBridgeTest, SetContentTypeLogsItsArgumentAndReturnsOne) {
  harness.takeLog();
  EXPECT_EQ(nativeSetContentType(7), 1);
  EXPECT_EQ(harness.logCount("Test : Java에서 호출한 .so 라이브러리 안에 있는 함수 : 7"), 1);
  // The argument 7 is logged and goes no further: the scene index keeps its value.
  EXPECT_EQ(g_SceneIndex, 0);
}

// The player paid: with no coin shop to answer, the coins still land and are saved; the
// globals' scene, whatever they name, is never touched.
TEST_F(SceneBridgeTest, DownCallsWithoutACurrentSceneCreditTheRecordAndTouchNoScene) {
  // An int whose address is put in g_CurrentScene. No shown index may lead to a call through it,
  // and its value is checked after the answers of each round.
  int notAScene = 0;
  const struct {
    int index;
    void* scene;
  } states[] = {{0, nullptr}, {1, nullptr}, {2, nullptr}, {3, &notAScene}, {-1, &notAScene}};
  int expected = 0;
  for (const auto& s : states) {
    g_SceneIndex = s.index;
    g_CurrentScene = s.scene;
    harness.takeLog();
    nativeCompleteInAppPurchaseCoin1();
    nativeCompleteInAppPurchaseCoin2();
    nativeCompleteInAppPurchaseCoin3();
    nativeCancelInAppPurchase();
    // Each round adds 8500, so the five rounds end at 42500. The total runs on, which also shows
    // that no round starts the wallet afresh.
    expected += 1000 + 2500 + 5000;
    EXPECT_EQ(g_coinCount, expected) << "index " << s.index;
    EXPECT_EQ(StoredCoins(), expected) << "index " << s.index;
    EXPECT_EQ(notAScene, 0);
    const auto log = harness.takeLog();
    // The whole log is compared, so order counts: each completion writes its own line and then the
    // credit line, while the cancellation writes one line and credits nothing.
    const std::vector<std::string> expectedLog = {
        "Test : Java에서 호출1",
        "purchase of 1000 coins completed without a coin shop on screen; credited and saved",
        "Test : Java에서 호출2",
        "purchase of 2500 coins completed without a coin shop on screen; credited and saved",
        "Test : Java에서 호출3",
        "purchase of 5000 coins completed without a coin shop on screen; credited and saved",
        "Test : Java에서 호출(취소) g_SceneIndex : " + std::to_string(s.index)};
    EXPECT_EQ(log, expectedLog) << "index " << s.index;
  }
  // Ten coins short of the limit, so a pack of 5000 has to be cut to 10. The stored value must be
  // cut as well, or the next load would bring back a different sum.
  g_coinCount = kWalletMax - 10;
  g_CurrentScene = nullptr;
  g_SceneIndex = 0;
  nativeCompleteInAppPurchaseCoin3();
  EXPECT_EQ(g_coinCount, kWalletMax) << "the wallet's limit holds";
  EXPECT_EQ(StoredCoins(), kWalletMax);
}

TEST_F(SceneBridgeTest, CompletionsCreditTheStageSelectSceneAndSave) {
  SceneStageSelect* select = RunStageSelect();
  ASSERT_NE(select, nullptr);
  EXPECT_EQ(g_SceneIndex, 1);
  // The global is an untyped pointer, so the layer is converted to void* before the two are
  // compared.
  EXPECT_EQ(g_CurrentScene, static_cast<void*>(select));
  const struct {
    void (*downCall)();
    int coins;
  } packs[] = {{nativeCompleteInAppPurchaseCoin1, 1000},
               {nativeCompleteInAppPurchaseCoin2, 2500},
               {nativeCompleteInAppPurchaseCoin3, 5000}};
  // Starts from the count the scene came up with, so the checks are about what each pack adds.
  int expected = g_coinCount;
  for (const auto& p : packs) {
    harness.takeLog();
    p.downCall();
    expected += p.coins;
    EXPECT_EQ(g_coinCount, expected);
    EXPECT_EQ(StoredCoins(), expected) << "a completed purchase is saved at once";
  }
  // Set by hand, as no button was pressed here; the cancellation has to clear it and leave the
  // coins as they are.
  select->isPurchasePending = true;
  harness.takeLog();
  nativeCancelInAppPurchase();
  EXPECT_TRUE(harness.logContains("Test : Java에서 호출(취소) g_SceneIndex : 1"));
  EXPECT_FALSE(select->isPurchasePending);
  EXPECT_EQ(g_coinCount, expected);
}

TEST_F(SceneBridgeTest, CompletionsCreditTheRunScene) {
  SceneGame* game = RunGame();
  ASSERT_NE(game, nullptr);
  EXPECT_EQ(g_SceneIndex, 2);
  EXPECT_EQ(g_CurrentScene, static_cast<void*>(game));
  nativeCompleteInAppPurchaseCoin2();
  // The wallet started at 0, so the one pack is the whole count.
  EXPECT_EQ(g_coinCount, 2500);
  game->isPurchasePending = true;
  harness.takeLog();
  nativeCancelInAppPurchase();
  EXPECT_TRUE(harness.logContains("Test : Java에서 호출(취소) g_SceneIndex : 2"));
  EXPECT_FALSE(game->isPurchasePending);
}

TEST_F(SceneBridgeTest, DuringTheSlideTheIncomingRunSceneGetsTheAnswer) {
  SceneStageSelect* select = RunStageSelect();
  ASSERT_NE(select, nullptr);
  engine::Director* d = engine::Director::getInstance();
  d->replaceScene(SceneGame::createScene(), engine::Transition::slideInFromRight(0.3f));
  // At 60 frames a second the slide of 0.3 seconds takes about 18 frames, so two steps leave it
  // well under way.
  harness.step(2);
  ASSERT_TRUE(d->isInTransition());
  // The new scene is asked for as the incoming one, because the slide has not finished.
  auto* game = LayerOf<SceneGame>(d->getIncomingScene());
  ASSERT_NE(game, nullptr);
  // The globals already name the incoming scene, though the old one is still on screen.
  EXPECT_EQ(g_SceneIndex, 2);
  EXPECT_EQ(g_CurrentScene, static_cast<void*>(game));

  // Both scenes wait for an answer, so the flags show which one got the cancellation.
  select->isPurchasePending = true;
  game->isPurchasePending = true;
  nativeCancelInAppPurchase();
  EXPECT_FALSE(game->isPurchasePending);
  EXPECT_TRUE(select->isPurchasePending) << "the leaving scene no longer gets answers";

  // Thirty frames are half a second, enough for the slide to end and the old scene to leave. Had
  // that scene cleared the globals on its way out, the new one would have lost its answers.
  harness.step(30);
  ASSERT_FALSE(d->isInTransition());
  EXPECT_EQ(g_CurrentScene, static_cast<void*>(game)) << "the old scene left without clearing";
  EXPECT_EQ(g_SceneIndex, 2);
  nativeCompleteInAppPurchaseCoin1();
  EXPECT_EQ(g_coinCount, 1000);
}

// Run under ASan: a dangling g_CurrentScene would be a use after free here. The player asked
// in one scene's coin shop and left it before the host answered: wherever they went, the coins
// land and are saved.
TEST_F(SceneBridgeTest, AnAnswerAfterThePlayerLeftTheShopStillCreditsAndSaves) {
  const struct {
    const char* name;
    // Returns nothing because the ASSERT macros can be used only in functions that return void.
    std::function<void()> enter;
    // A function rather than a scene, so the next scene is built when its case runs, after the
    // first one has been entered.
    std::function<engine::Scene*()> leaveTo;
  } cases[] = {
      {"stage select to title", [this] { ASSERT_NE(RunStageSelect(), nullptr); },
       [] { return SceneTitle::createScene(); }},
      {"run to title", [this] { ASSERT_NE(RunGame(), nullptr); },
       [] { return SceneTitle::createScene(); }},
      {"stage select to run", [this] { ASSERT_NE(RunStageSelect(), nullptr); },
       [] { return SceneGame::createScene(); }},
      {"run to stage select", [this] { ASSERT_NE(RunGame(), nullptr); },
       [] { return SceneStageSelect::createScene(); }},
  };
  for (const auto& c : cases) {
    c.enter();
    // The recording host notes the request and gives no answer, which leaves the purchase open
    // while the player moves on.
    callJavaInAppPurchase3();
    engine::Director* d = engine::Director::getInstance();
    d->replaceScene(c.leaveTo(), engine::Transition::slideInFromLeft(0.3f));
    // Forty frames are about 0.67 seconds, longer than the slide, so the scene with the shop is no
    // longer the running one when the answer comes.
    harness.step(40);
    ASSERT_FALSE(d->isInTransition());
    // Read again in each case, so the check does not depend on what the earlier cases left in the
    // wallet.
    const int coins = g_coinCount;
    harness.takeLog();
    nativeCompleteInAppPurchaseCoin3();
    EXPECT_EQ(g_coinCount, coins + 5000) << c.name;
    EXPECT_EQ(StoredCoins(), coins + 5000) << c.name;
    EXPECT_TRUE(harness.logContains("Test : Java에서 호출3")) << c.name;
    nativeCancelInAppPurchase();
    EXPECT_EQ(g_coinCount, coins + 5000) << c.name << ": a cancellation changes nothing";
  }
}

// A purchase listener that notes each answer and the thread it came on.
struct ThreadNotingListener : PurchaseListener {
  // The two lists grow together: entry i of threads is the thread on which entry i of calls ran.
  // No lock guards them, as the tests join the other thread before they look.
  std::vector<std::string> calls;
  std::vector<std::thread::id> threads;
  // Notes the thread that runs the answer, which need not be the one that sent it.
  void note(const char* what) {
    calls.emplace_back(what);
    threads.push_back(std::this_thread::get_id());
  }
  void OnCompleteInAppPurchaseCoin1() override { note("complete 1"); }
  void OnCompleteInAppPurchaseCoin2() override { note("complete 2"); }
  void OnCompleteInAppPurchaseCoin3() override { note("complete 3"); }
  void OnCancelInAppPurchase() override { note("cancel"); }
};

// Puts a listener in the place of the stage select scene, so the tests see when and on which
// thread an answer arrives without building that scene.
class DownCallThreadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetPlayerRecordToStaticStart();
    ASSERT_TRUE(harness.launch());  // on this thread: it becomes the game thread
    // Comes after the launch, which runs the title scene, so that the listener is the current one
    // when the tests begin.
    SetCurrentScene(kSceneIndexStageSelect, &listener, &listener);
    harness.takeLog();
  }
  // The order matters. Waiting work runs while the listener is still registered, then the listener
  // is forgotten before the fixture destroys it. The default thread id names no thread, so this
  // test's thread does not stay on as the game thread.
  void TearDown() override {
    runQueuedWork();  // nothing of this test left for the next
    ForgetCurrentScene(&listener);
    setGameThread(std::thread::id());
    ResetPlayerRecordToStaticStart();
  }
  // Returns once the thread has ended, so everything it sent is already waiting when the test goes
  // on, and what it wrote to captured variables can be read.
  static void FromAnotherThread(const std::function<void()>& calls) {
    std::thread host(calls);
    host.join();
  }

  testing::Harness harness{[] { return new GameApp(); }};
  ThreadNotingListener listener;
};

// Three calls are sent from another thread. The content type call returns its 1 there and then,
// but its log line waits with the two answers. One tick then runs all three in the order they were
// sent.
TEST_F(DownCallThreadTest, AnswerFromAnotherThreadWaitsForTheNextTickOnTheGameThread) {
  int contentType = 0;
  FromAnotherThread([&contentType] {
    nativeCompleteInAppPurchaseCoin2();
    contentType = nativeSetContentType(7);
    nativeCancelInAppPurchase();
  });
  EXPECT_EQ(contentType, 1) << "the host gets its answer at once";
  EXPECT_TRUE(listener.calls.empty()) << "nothing reached the scene off the game thread";
  EXPECT_TRUE(harness.takeLog().empty());

  harness.step(1);
  // Two entries for three calls: the content type call writes to the log and does not go to the
  // listener.
  EXPECT_EQ(listener.calls, (std::vector<std::string>{"complete 2", "cancel"}));
  for (std::thread::id t : listener.threads) EXPECT_EQ(t, std::this_thread::get_id());
  const std::vector<std::string> expected = {
      "Test : Java에서 호출2", "Test : Java에서 호출한 .so 라이브러리 안에 있는 함수 : 7",
      "Test : Java에서 호출(취소) g_SceneIndex : 1"};
  EXPECT_EQ(harness.takeLog(), expected);

  harness.step(1);
  EXPECT_EQ(listener.calls.size(), 2u) << "each answer runs once";
}

TEST_F(DownCallThreadTest, AnswerOnTheGameThreadRunsAtOnceAfterTheWaitingOnes) {
  // Left waiting on purpose: the next call, made on the game thread, has to run this one before
  // itself.
  FromAnotherThread([] { nativeCompleteInAppPurchaseCoin1(); });
  nativeCancelInAppPurchase();
  EXPECT_EQ(listener.calls, (std::vector<std::string>{"complete 1", "cancel"}))
      << "arrival order holds without a tick";
  // Nothing is waiting now, so this answer runs inside the call, again without a tick.
  nativeCompleteInAppPurchaseCoin3();
  EXPECT_EQ(listener.calls.back(), "complete 3");
}

// Stopping the loop delays an answer but does not lose it: three steps in the background deliver
// nothing, and the first step after the return delivers it once.
TEST_F(DownCallThreadTest, AnswerWaitsWhileTheFrameLoopIsStopped) {
  harness.background();
  FromAnotherThread([] { nativeCompleteInAppPurchaseCoin3(); });
  harness.step(3);
  EXPECT_TRUE(listener.calls.empty()) << "no tick runs in the background";
  harness.foreground();
  harness.step(1);
  EXPECT_EQ(listener.calls, std::vector<std::string>{"complete 3"});
}

}  // namespace
}  // namespace tl::test
