// Soak: autoplay plus random input over every stage, checking the game's invariants each frame.
#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <string>
#include <unordered_set>

#include "autoplay/autoplay.h"
#include "app/game_app.h"
#include "record/player_record.h"
#include "harness.h"
#include "host/host_bridge.h"
#include "scenes/game/kept_pointers.h"
#include "scenes/game/run_seed.h"
#include "scenes/game/scene_game.h"
#include "scenes/game/scene_game_tags.h"

namespace tl {
namespace {

using engine::Node;

// Looks at direct children only; each comparison adds 0 or 1.
int countTag(const Node& scene, int tag) {
  int n = 0;
  for (const Node* child : scene.getChildren()) n += child->getTag() == tag;
  return n;
}

// Adds the node itself and everything below it, at any depth.
void collect(const Node* node, std::unordered_set<const Node*>& out) {
  out.insert(node);
  for (const Node* child : node->getChildren()) collect(child, out);
}

/// Slots hold one unit each (the barrier slot a unit and its escort), and every node pointer
/// the run scene keeps is null or names a node of the scene.
std::string runSceneProblem(const SceneGame& game) {
  // Sums over the whole group of tags, so one shrimp and one octopus together already break the
  // rule although neither tag occurs twice.
  auto atMostOne = [&](std::initializer_list<int> tags) {
    int n = 0;
    for (int tag : tags) n += countTag(game, tag);
    return n <= 1;
  };
  if (!atMostOne({kTagShrimp, kTagBlowfish, kTagOctopus})) return "special slot holds two units";
  if (!atMostOne({kTagShark, kTagTree})) return "barrier slot holds two units";
  for (int tag : {int(kTagSharkCompanion), int(kTagBarrierShark), int(kTagJellyfish), int(kTagCoin),
                  int(kTagBullet)}) {
    if (!atMostOne({tag})) return "two nodes with tag " + std::to_string(tag);
  }
  for (int tag = kTagShellFirst; tag <= kTagShellLast; ++tag) {
    if (!atMostOne({tag})) return "two shells with tag " + std::to_string(tag);
  }
  // Kept pointers are looked up by address and never dereferenced, because a stale one may name a
  // node that has already been freed. Null passes, and only the first stale name is reported.
  std::unordered_set<const Node*> inScene;
  collect(&game, inScene);
  std::string stale;
  ForEachKeptNodePointer(game, [&](const char* name, const Node* node) {
    if (node && !inScene.count(node) && stale.empty()) stale = name;
  });
  return stale.empty() ? "" : std::string("stale pointer ") + stale;
}

TEST(Soak, EveryStageUnderAutoplayAndRandomInputKeepsTheInvariants) {
  testing::Harness h([] { return new GameApp(); });
  setRunSeedOverride(20261223);
  ASSERT_TRUE(h.launch());
  Autoplay autoplay;
  autoplay.setEnabled(true);
  std::mt19937 rng(97);  // the test's own generator: the game's lrand48 stays the game's
  // Chances are per thousand frames: chance(1) comes up about twice in a stage of 2100 frames.
  auto chance = [&](int perMille) { return int(rng() % 1000) < perMille; };
  auto* director = engine::Director::getInstance();
  const int kFramesPerStage = 2100;
  long frames = 0;
  int clears = 0, deaths = 0;
  bool inBackground = false;
  // 97 stages of 2100 frames make 203700, which is what the lower bound of 200000 at the end
  // relies on.
  for (int stage = 1; stage <= 97; ++stage) {
    g_iStageNumber = stage;
    // The unlock stops at 96, so the last round plays stage 97 with a record that ends one stage
    // earlier.
    g_lastUnlockStageNumber = std::min(stage, 96);
    g_firstGift = stage > 1;  // the first scene offers the gift; autoplay takes it
    // The stage select lets a run begin only with a heart; this test enters runs directly.
    g_heartCount = std::max(g_heartCount, 5);
    // A stage that starts while the app is in the background gets no new scene from this loop, so
    // what was running carries on under the new stage number.
    if (!inBackground) director->replaceScene(SceneGame::createScene());
    for (int f = 0; f < kFramesPerStage; ++f, ++frames) {
      if (chance(2)) h.tap(float(rng() % 1024), float(rng() % 640));
      if (chance(1)) director->pushKeyReleased(engine::KeyCode::Back);
      if (chance(1)) {
        inBackground ? h.foreground() : h.background();
        inBackground = !inBackground;
      }
      // Brings the app back after about 20 frames on average; with the toggle above alone it would
      // stay away for about 1000.
      if (inBackground && chance(50)) {
        h.foreground();
        inBackground = false;
      }
      if (chance(1)) nativeCompleteInAppPurchaseCoin2();
      if (chance(1)) nativeCancelInAppPurchase();
      // Jumps by -400 to 1599 seconds, so the clock also runs backwards at times.
      if (chance(1)) engine::advanceWallTime(double(rng() % 2000) - 400.0);
      if (chance(1)) g_coinCount = int(rng() % 1000000000);
      autoplay.beforeTick();
      h.step();
      // Checked right after the step, so a failure names the very frame that broke the range.
      ASSERT_GE(g_coinCount, 0) << "frame " << frames;
      ASSERT_LE(g_coinCount, kWalletLimit) << "frame " << frames;
      ASSERT_GE(g_shellCount, 0) << "frame " << frames;
      ASSERT_LE(g_shellCount, kWalletLimit) << "frame " << frames;
      ASSERT_GE(g_heartCount, 0) << "frame " << frames;
      engine::Scene* scene = director->getRunningScene();
      if (scene && !scene->getChildren().empty()) {
        // The cast gives null for the menu scenes, so the slot and pointer rules are checked only
        // while a run is on.
        if (auto* game = dynamic_cast<SceneGame*>(scene->getChildren().front())) {
          std::string problem = runSceneProblem(*game);
          ASSERT_EQ(problem, "") << "stage " << stage << " frame " << frames;
        }
      }
      // A clear is recognised by text anywhere in the line, a death only by the whole line, so a
      // clear is not counted as a death too.
      for (const std::string& line : h.takeLog()) {
        clears += line.find("End Game By MaxScore...") != std::string::npos;
        deaths += line == "End Game...";
      }
      h.takeAudio();
    }
  }
  EXPECT_GE(frames, 200000);
  std::printf("soak: %ld frames, %d stage clears, %d deaths\n", frames, clears, deaths);
}

}  // namespace
}  // namespace tl
