/*
 * Starts a chosen scene on a headless harness and lets a test read what the game logged, played,
 * saved or sent to the host. SetUp builds the harness, installs the recording host and sets the
 * player globals; StartApp then launches the scene and throws away the startup output, so later
 * reads hold only what the test caused. Globals that a scene reads while starting must therefore
 * be changed between SetUp and the launch. The Take functions empty their source, while the Stored
 * functions read back from the save.
 */
#include "progression_fixture.h"

#include <algorithm>

#include "host/host_bridge.h"
#include "host/host_methods.h"
#include "record/player_record.h"

namespace tl::test {

// GoogleTest finds this overload by the argument's namespace and uses it to print readable calls
// in failed comparisons.
void PrintTo(const UpCall& c, std::ostream* os) {
  *os << c.name;
  if (c.hasArg) *os << "(" << c.arg << ")";
}

namespace {

class RecordingHost : public HostCallSink {
 public:
  std::vector<UpCall> calls;

 protected:
  void onHostCall(HostMethod method, int arg) override {
    const HostMethodInfo& info = hostMethodInfo(method);
    // A method without an int gets 0 here whatever was passed, so a meaningless argument does not
    // show up in the record.
    calls.push_back({info.name, info.takesInt, info.takesInt ? arg : 0});
  }
};

// The launch handler runs the scene under test (normally a new run scene, as the stage select
// would start it).
class ProgressionApp : public engine::Application {
 public:
  bool applicationDidFinishLaunching() override {
    engine::Director::getInstance()->runWithScene(makeScene ? makeScene()
                                                            : SceneGame::createScene());
    return true;
  }
  std::function<engine::Scene*()> makeScene;
  void applicationDidEnterBackground() override {}
  void applicationWillEnterForeground() override {}
};

RecordingHost gHost;

ProgressionApp* gApp = nullptr;  // owned by the harness

}  // namespace

void ProgressionTest::SetUp() {
  // The factory keeps a plain pointer to the app it hands over, because StartApp has to reach it
  // before the launch.
  harness = std::make_unique<tl::testing::Harness>([] { return gApp = new ProgressionApp(); });
  gHost.calls.clear();
  setHostServices(&gHost);

  ResetPlayerRecordToStaticStart();
  g_iStageNumber = 1;
  g_firstGift = true;
  g_sfx = true;
  g_heartCount = 30;
  // Starting the heart clock at the current time means no waiting time has built up when the scene
  // opens.
  g_heartRestoreTime = static_cast<uint32_t>(engine::wallTime());
}

void ProgressionTest::TearDown() {
  // This pointer does not own the layer, so it is cleared before the harness goes.
  game = nullptr;
  harness.reset();
  gApp = nullptr;
  setHostServices(nullptr);
}

void ProgressionTest::StartApp(std::function<engine::Scene*()> make) {
  // Has to come before the launch, whose handler reads it; an empty function selects the normal
  // run scene.
  gApp->makeScene = std::move(make);
  EXPECT_TRUE(harness->launch());
  TakeLog();
  TakeEffects();
  TakeUpCalls();
}

SceneGame* ProgressionTest::Launch() {
  StartApp(nullptr);
  game = FindLayer<SceneGame>();
  EXPECT_NE(game, nullptr) << "no run scene is running";
  return game;
}

void ProgressionTest::Tick(int frames) {
  harness->step(frames);
}

void ProgressionTest::Tap(engine::Node* menuOrItem) {
  // A null ends only this helper, since the assertion returns from Tap; the calling test carries
  // on with the failure recorded.
  ASSERT_NE(menuOrItem, nullptr) << "no button to tap";
  engine::Node* item = menuOrItem;
  if (dynamic_cast<engine::Menu*>(item) && !item->getChildren().empty()) {
    item = item->getChildren().front();
  }
  EXPECT_TRUE(harness->tapNode(item)) << "button not tappable";
}

engine::MenuItemImage* ProgressionTest::ButtonOf(engine::Node* parent, int menuTag) {
  engine::Node* menu = parent ? parent->getChildByTag(menuTag) : nullptr;
  if (!menu || menu->getChildren().empty()) return nullptr;
  return dynamic_cast<engine::MenuItemImage*>(menu->getChildren().front());
}

std::vector<std::string> ProgressionTest::TakeLog() {
  std::vector<std::string> lines = std::move(pendingLog_);
  // A moved-from vector has no specified content, so it is cleared before reuse.
  pendingLog_.clear();
  for (std::string& line : harness->takeLog()) lines.push_back(std::move(line));
  return lines;
}

int ProgressionTest::LogCount(const std::string& line) {
  // Reading the harness log empties it, so the lines are parked here; a later count or TakeLog
  // still sees them, in order.
  for (std::string& l : harness->takeLog()) pendingLog_.push_back(std::move(l));
  return static_cast<int>(std::count(pendingLog_.begin(), pendingLog_.end(), line));
}

std::vector<std::string> ProgressionTest::TakeEffects() {
  std::vector<std::string> effects;
  for (const engine::AudioCall& call : harness->takeAudio()) {
    // Other audio calls are taken from the harness and dropped too, so they cannot be read
    // afterwards.
    if (call.op == "playEffect") effects.push_back(call.path);
  }
  return effects;
}

std::vector<UpCall> ProgressionTest::TakeUpCalls() {
  std::vector<UpCall> calls = std::move(gHost.calls);
  gHost.calls.clear();
  return calls;
}

int ProgressionTest::StoredInt(const char* key, int missing) {
  engine::KeyValueStore& store = harness->store();
  // Reloading first means that a value the game set but did not save fails the test.
  store.reload();
  return store.getIntegerForKey(key, missing);
}

bool ProgressionTest::StoredBool(const char* key, bool missing) {
  engine::KeyValueStore& store = harness->store();
  store.reload();
  return store.getBoolForKey(key, missing);
}

}  // namespace tl::test
