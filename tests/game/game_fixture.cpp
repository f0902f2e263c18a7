/*
 * Builds and drives a run scene for the tests. SetUp creates the harness and puts the program's
 * globals into known values; Launch then starts the app, finds the SceneGame among the running
 * scene's children and keeps it in game, and Begin starts a run on that layer. Place, CountTag and
 * Begin go through game, so Launch has to come first. Audio calls flow from the harness into
 * audio_, where TakeEffects and TakeMusicOps take out their own kind and leave the rest.
 */
#include "game_fixture.h"

#include "effects/particle_manager.h"
#include "host/host_bridge.h"
#include "host/host_methods.h"
#include "record/player_record.h"
#include "scenes/game/run_seed.h"

namespace tl::test {

namespace {

class SilentHost : public HostCallSink {
 protected:
  void onHostCall(HostMethod, int) override {}
};
SilentHost gHost;

class GameApp : public engine::Application {
 public:
  bool applicationDidFinishLaunching() override {
    engine::Director::getInstance()->runWithScene(SceneGame::createScene());
    return true;
  }
  void applicationDidEnterBackground() override {}
  void applicationWillEnterForeground() override {}
};

}  // namespace

void GameTest::SetUp() {
  harness = std::make_unique<tl::testing::Harness>([] { return new GameApp(); });
  setHostServices(&gHost);
  ResetPlayerRecordToStaticStart();
  g_iStageNumber = 1;
  g_firstGift = true;
  g_sfx = true;
  g_fx = true;
  g_heartCount = 30;
  g_heartRestoreTime = static_cast<uint32_t>(engine::wallTime());
  shellRowIndex = 0;
  shellRowY = 0;
  ParticleManager::resetForTests();
  setRunSeedOverride(kTestSeed);
}

void GameTest::TearDown() {
  // The raw pointer is dropped before the harness that runs its scene, so nothing reaches the
  // layer through it afterwards.
  game = nullptr;
  harness.reset();
  setHostServices(nullptr);
  setRunSeedOverride(std::nullopt);
}

SceneGame* GameTest::Launch() {
  EXPECT_TRUE(harness->launch());
  game = nullptr;
  if (engine::Scene* scene = harness->scene()) {
    for (engine::Node* child : scene->getChildren()) {
      if (auto* layer = dynamic_cast<SceneGame*>(child)) game = layer;
    }
  }
  EXPECT_NE(game, nullptr) << "no run scene is running";
  harness->takeLog();
  // Calls may wait both here and in the harness, so both are emptied; otherwise the first Take
  // call of a test would report sounds from the build.
  audio_.clear();
  harness->takeAudio();
  return game;
}

void GameTest::Begin() {
  game->isGameStarted = true;
  game->isCutsceneRunning = true;
  game->StartGame();
  // What StartGame logs and plays is thrown away, so a test about the start itself has to call
  // StartGame directly.
  harness->takeLog();
  audio_.clear();
  harness->takeAudio();
}

engine::Sprite* GameTest::Place(const char* image, int tag, int z, float left, float bottom,
                                engine::Vec2 anchor) {
  engine::Sprite* sprite = engine::Sprite::create(image);
  const engine::Size size = sprite->getContentSize();
  sprite->setAnchorPoint(anchor);
  // Turns a lower left corner into an anchor position: left 600, width 100 and anchor 0.5 give x
  // 650, while anchor 0 gives 600.
  sprite->setPosition(left + anchor.x * size.width, bottom + anchor.y * size.height);
  game->addChild(sprite, z, tag);
  return sprite;
}

int GameTest::CountTag(int tag) const {
  int n = 0;
  for (engine::Node* child : game->getChildren()) n += child->getTag() == tag ? 1 : 0;
  return n;
}

void GameTest::PullAudio() {
  for (engine::AudioCall& call : harness->takeAudio()) audio_.push_back(std::move(call));
}

std::vector<std::string> GameTest::TakeEffects() {
  PullAudio();
  std::vector<std::string> out;
  std::vector<engine::AudioCall> rest;
  for (engine::AudioCall& call : audio_) {
    if (call.op == "playEffect") {
      out.push_back(call.path);
    } else {
      // Calls of other kinds go back into audio_ in their old order, so a later TakeMusicOps still
      // finds them.
      rest.push_back(std::move(call));
    }
  }
  audio_ = std::move(rest);
  return out;
}

std::vector<std::string> GameTest::TakeMusicOps() {
  PullAudio();
  std::vector<std::string> out;
  std::vector<engine::AudioCall> rest;
  for (engine::AudioCall& call : audio_) {
    if (call.op == "playMusic" || call.op == "pauseMusic" || call.op == "resumeMusic" ||
        call.op == "stopMusic") {
      out.push_back(call.op);
    } else {
      rest.push_back(std::move(call));
    }
  }
  audio_ = std::move(rest);
  return out;
}

}  // namespace tl::test
