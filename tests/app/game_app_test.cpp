// The application shell: the record loaded at construction, launch, and the lifecycle.
#include "app/game_app.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <memory>

#include "app/library_entry.h"
#include "engine/core/engine.h"
#include "record/player_record.h"
#include "scenes/title/scene_title.h"
#include "tests/harness/harness.h"

namespace tl {
namespace {

using engine::Director;

// Looks at the scene's direct children and returns the first that is a SceneTitle, so a title
// nested deeper would not be found. A null scene gives null, as does a scene without a title,
// which lets callers pass getRunningScene() unchecked and compare the answer with nullptr.
SceneTitle* TitleLayerOf(engine::Scene* scene) {
  if (!scene) return nullptr;
  for (engine::Node* child : scene->getChildren()) {
    if (auto* title = dynamic_cast<SceneTitle*>(child)) return title;
  }
  return nullptr;
}

// Globals that must match what is on disk after going to the background.
struct RecordSnapshot {
  int coins, highscore, shells, distance, level, exp, items, unlocked, hearts;
  bool sfx, fx, gift, a900, a300, a600, a1000;
  uint32_t restoreTime;
  // The values fill the fields by position: nine ints, seven flags, then the restore time. Two
  // ints swapped here would still compile, so a new field has to go into the same place in both
  // lists.
  static RecordSnapshot take() {
    return {g_coinCount,
            g_highscore,
            g_shellCount,
            g_totalDistance,
            g_level,
            g_exp,
            g_achievementBuy50Items,
            g_lastUnlockStageNumber,
            g_heartCount,
            g_sfx,
            g_fx,
            g_firstGift,
            g_achievement900Shells,
            g_achievement300Highscore,
            g_achievement600Highscore,
            g_achievement1000Highscore,
            g_heartRestoreTime};
  }
  // Compares field by field; a field left out here could differ between memory and disk without
  // failing a test.
  bool operator==(const RecordSnapshot& o) const {
    return coins == o.coins && highscore == o.highscore && shells == o.shells &&
           distance == o.distance && level == o.level && exp == o.exp && items == o.items &&
           unlocked == o.unlocked && hearts == o.hearts && sfx == o.sfx && fx == o.fx &&
           gift == o.gift && a900 == o.a900 && a300 == o.a300 && a600 == o.a600 &&
           a1000 == o.a1000 && restoreTime == o.restoreTime;
  }
};

// GoogleTest finds this by its name and prints both records when a comparison fails. The four
// achievement flags come out as digits in the order 900, 300, 600, 1000, so the record set below
// shows as 0110.
void PrintTo(const RecordSnapshot& s, std::ostream* os) {
  *os << "{coins " << s.coins << ", highscore " << s.highscore << ", shells " << s.shells
      << ", distance " << s.distance << ", level " << s.level << ", exp " << s.exp << ", items "
      << s.items << ", unlocked " << s.unlocked << ", hearts " << s.hearts << ", sfx " << s.sfx
      << ", fx " << s.fx << ", gift " << s.gift << ", achievements " << s.a900 << s.a300 << s.a600
      << s.a1000 << ", restore " << s.restoreTime << "}";
}

// Each number differs from the others, so a value saved under another one's key shows up in the
// comparison. The flags are a mix of true and false for the same reason.
void SetRecordInMemory() {
  g_coinCount = 4321;
  g_highscore = 777;
  g_shellCount = 899;
  g_sfx = false;
  g_fx = false;
  g_firstGift = true;
  g_totalDistance = 123456;
  g_level = 12;
  g_exp = 345;
  g_achievement900Shells = false;
  g_achievement300Highscore = true;
  g_achievementBuy50Items = 17;
  g_achievement600Highscore = true;
  g_achievement1000Highscore = false;
  g_lastUnlockStageNumber = 23;
  g_heartCount = 4;
  // The largest 32-bit unsigned value: a save path that clamped it to a signed int would not give
  // it back.
  g_heartRestoreTime = 4294967295u;
}

// The record as the next process would read it from the save folder.
RecordSnapshot ReadBackFromDisk() {
  // The order matters: the store drops what it holds and reads the folder again, then the globals
  // go back to their starting values, and then the load runs. A global that the load misses keeps
  // its starting value and fails the comparison. Since this overwrites the globals, take the
  // expected snapshot before calling it.
  engine::KeyValueStore& store = tl::PlayerStore();
  store.clearMemory();
  store.reload();
  ResetPlayerRecordToStaticStart();
  LoadPlayerRecord();
  return RecordSnapshot::take();
}

class GameAppTest : public ::testing::Test {
 protected:
  // The record lives in globals that outlast a test, so it is reset on both sides of each one.
  void SetUp() override { ResetPlayerRecordToStaticStart(); }
  void TearDown() override { ResetPlayerRecordToStaticStart(); }
  // Gives the harness a way to build the app rather than a finished app, because the constructor
  // already loads the record and the save folder has to be in place by then.
  static testing::Harness::Factory NewApp() {
    return [] { return new GameApp(); };
  }
};

TEST_F(GameAppTest, ConstructorLoadsTheRecordBeforeAnySceneExists) {
  // With no factory this harness builds no app; it is here for its store and its save folder.
  testing::Harness prepare(nullptr);
  prepare.store().setIntegerForKey("COIN", 77);
  prepare.store().setBoolForKey("SFX", false);
  // The second harness shares the folder, not this store's memory, so the two values must be on
  // disk before the app is built.
  ASSERT_TRUE(prepare.store().flush());
  testing::HarnessOptions options;
  options.saveDir = prepare.saveDir();
  testing::Harness h(NewApp(), options);
  EXPECT_EQ(g_coinCount, 77);
  EXPECT_FALSE(g_sfx);
  EXPECT_EQ(g_heartCount, 30) << "missing keys take their load defaults";
  // launch() has not been called, so the values checked above came from construction alone.
  EXPECT_EQ(Director::getInstance()->getRunningScene(), nullptr);
}

TEST_F(GameAppTest, LaunchMakesTheViewAndRunsTheTitleScene) {
  testing::Harness h(NewApp());
  Director* d = Director::getInstance();
  ASSERT_EQ(d->getView(), nullptr);
  // A value launch has to replace; otherwise the 1/60 check below could pass on an interval that
  // was already set.
  d->setAnimationInterval(0.5);
  EXPECT_TRUE(h.launch());
  ASSERT_NE(d->getView(), nullptr);
  EXPECT_EQ(d->getView()->getName(), "Tidelark");
  EXPECT_EQ(d->getView()->getDesignResolutionSize(), engine::Size(1024, 640));
  EXPECT_EQ(d->getWinSize(), engine::Size(1024, 640));
  EXPECT_DOUBLE_EQ(d->getAnimationInterval(), 1.0 / 60.0);
  EXPECT_FALSE(d->isInTransition()) << "the first scene runs without a transition";
  EXPECT_NE(TitleLayerOf(d->getRunningScene()), nullptr);
  h.step(3);
  EXPECT_NE(TitleLayerOf(h.scene()), nullptr);
}

TEST_F(GameAppTest, SecondLaunchKeepsTheViewAndRunsANewTitleScene) {
  testing::Harness h(NewApp());
  Director* d = Director::getInstance();
  // The name differs from the "Tidelark" that launch gives a view of its own, so the name check
  // below tells the two apart.
  d->setView(std::make_unique<engine::View>("made by the glue"));
  engine::View* view = d->getView();
  // 1920x1080 is 16:9 while the design size 1024x640 is 16:10, so a policy that kept the aspect
  // ratio could change the visible size.
  view->setFrameSize(1920, 1080);
  ASSERT_TRUE(h.launch());
  EXPECT_EQ(d->getView(), view);
  engine::Scene* first = d->getRunningScene();
  h.step(2);

  // Both settings are spoiled between the launches, so the second launch has to set them again for
  // the checks below to hold.
  view->setDesignResolutionSize(800, 600, engine::ResolutionPolicy::ExactFit);
  d->setAnimationInterval(0.25);
  EXPECT_TRUE(h.launch());
  EXPECT_EQ(d->getView(), view) << "the existing view stays in use";
  EXPECT_EQ(view->getName(), "made by the glue");
  EXPECT_EQ(view->getDesignResolutionSize(), engine::Size(1024, 640));
  EXPECT_DOUBLE_EQ(d->getAnimationInterval(), 1.0 / 60.0);
  EXPECT_NE(d->getRunningScene(), first);
  EXPECT_NE(TitleLayerOf(d->getRunningScene()), nullptr);
  EXPECT_EQ(d->getWinSize(), engine::Size(1024, 640)) << "exact fit whatever the window";
  h.step(2);
}

TEST_F(GameAppTest, BackgroundFreezesTheLoopAndSavesWhatIsInMemory) {
  testing::Harness h(NewApp());
  ASSERT_TRUE(h.launch());
  h.step(5);
  Director* d = Director::getInstance();
  engine::Scene* scene = d->getRunningScene();
  SetRecordInMemory();
  // Taken before the app goes away, so it can be held against memory in the background, memory
  // after the return, and the disk.
  const RecordSnapshot inMemory = RecordSnapshot::take();

  h.background();
  EXPECT_FALSE(d->isAnimating());
  const uint64_t frozenAt = d->getTotalFrames();
  h.step(30);
  EXPECT_EQ(d->getTotalFrames(), frozenAt) << "no frame runs in the background";
  EXPECT_EQ(RecordSnapshot::take(), inMemory) << "going away changes nothing in memory";

  h.foreground();
  EXPECT_TRUE(d->isAnimating());
  h.step(2);
  // Exactly the two new steps count: the 30 made in the background are not caught up.
  EXPECT_EQ(d->getTotalFrames(), frozenAt + 2);
  EXPECT_EQ(d->getRunningScene(), scene) << "coming back changes no scene";
  EXPECT_EQ(RecordSnapshot::take(), inMemory) << "coming back does not reload the record";
  // Comes last because reading back replaces the globals that the checks above look at.
  EXPECT_EQ(ReadBackFromDisk(), inMemory);
}

// Going to the background is the last chance to save: the process may be killed there.
TEST_F(GameAppTest, KillInTheBackgroundLosesNothing) {
  testing::Harness h(NewApp());
  ASSERT_TRUE(h.launch());
  h.step(3);
  SetRecordInMemory();
  const RecordSnapshot inMemory = RecordSnapshot::take();

  // The pipe tells the parent when background() has returned in the child, so the kill cannot come
  // too early.
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  // The child gets its own copy of the globals and the store. What it saves can reach the parent
  // through the disk alone, as with a real restart.
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    h.background();
    const char byte = 'b';
    // _exit skips destructors and exit handlers, so the child does not tear down the harness it
    // shares with the parent.
    if (write(ready[1], &byte, 1) != 1) _exit(2);
    // pause() returns after a handled signal, hence the loop: the child has to stay alive until it
    // is killed.
    for (;;) pause();
  }
  // While the parent holds a write end open, read() would wait forever for a child that died
  // early; with it closed, read() returns 0 and the check fails.
  close(ready[1]);
  char byte = 0;
  ASSERT_EQ(read(ready[0], &byte, 1), 1) << "the child died before going to the background";
  close(ready[0]);
  // SIGKILL cannot be caught, so no destructor gets a chance to save later than background() did.
  ASSERT_EQ(kill(child, SIGKILL), 0);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);

  // The parent's globals still hold the values set before the fork; they are wiped so that a match
  // has to come from the file.
  ResetPlayerRecordToStaticStart();
  EXPECT_EQ(ReadBackFromDisk(), inMemory);
}

TEST_F(GameAppTest, EntryHookLogsAndCreatesTheOneApplication) {
  testing::Harness h([] { return libraryEntryHook(nullptr, nullptr); });
  auto* app = dynamic_cast<GameApp*>(h.app());
  ASSERT_NE(app, nullptr);
  EXPECT_EQ(engine::Application::getInstance(), app);
  EXPECT_EQ(h.logCount("main: "), 1);
  EXPECT_EQ(g_heartCount, 30) << "the record is loaded";
  EXPECT_EQ(libraryEntryHook(nullptr, nullptr), app) << "a repeated hook makes no second app";
  // The repeated hook call must leave the first app fit to launch.
  EXPECT_TRUE(h.launch());
}

}  // namespace
}  // namespace tl
