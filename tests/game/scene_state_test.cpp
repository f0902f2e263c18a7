// Assembly, per-run start values, clearing the course and entering and leaving the stage.
#include <algorithm>

#include "record/player_record.h"
#include "game_fixture.h"

namespace tl::test {
namespace {

using SceneStateTest = GameTest;

TEST_F(SceneStateTest, StageScoresFollowTheCourseFormulaAndCapTheTarget) {
  Launch();
  struct Case {
    int stage, start, target;
  };
  // Stage n adds 50 + 5n points, and its start is the sum of the stages before it. Stage 7 starts
  // at 55 + 60 + 65 + 70 + 75 + 80 = 405 and ends 85 later at 490. Stage 1990 would end at 9994725
  // + 10000 = 10004725, so its target is capped at 9999999.
  for (const Case& c :
       {Case{1, 0, 55}, Case{2, 55, 115}, Case{7, 405, 490}, Case{10, 675, 775},
        Case{50, 8575, 8875}, Case{96, 27550, 28080}, Case{1990, 9994725, 9999999}}) {
    g_iStageNumber = c.stage;
    game->ResetVariables();
    EXPECT_EQ(game->stageStartScore, c.start) << "stage " << c.stage;
    EXPECT_EQ(game->stageTargetScore, c.target) << "stage " << c.stage;
    EXPECT_EQ(game->score, c.start) << "stage " << c.stage;
  }
}

TEST_F(SceneStateTest, AssemblyPlacesTheFishTheOpeningSharkAndTheHiddenPauseButton) {
  // Set before Launch because the scores are worked out while the scene is built.
  g_iStageNumber = 7;
  Launch();
  EXPECT_EQ(game->stageStartScore, 405);
  // The build leaves the speed at 5 even on stage 7; the stage's own speed, which would be 11,
  // comes from AdjustEnemySpeedUp.
  EXPECT_EQ(game->scrollSpeed, 5);
  EXPECT_FALSE(game->isGameStarted);
  EXPECT_EQ(game->fishSprite->getPosition(), engine::Vec2(180, 320));
  EXPECT_FLOAT_EQ(game->fishSprite->getScale(), 0.4f);
  EXPECT_EQ(game->fishSprite->getLocalZOrder(), kZFish);

  engine::Node* shark = game->getChildByTag(kTagCutsceneShark);
  ASSERT_NE(shark, nullptr);
  EXPECT_EQ(shark->getLocalZOrder(), kZCutscene);
  EXPECT_FLOAT_EQ(shark->getPositionX(), 974);
  // Two thirds of 640 has no exact float value, so this check allows a small difference.
  EXPECT_NEAR(shark->getPositionY(), 426.67f, 0.01f);

  ASSERT_NE(game->getChildByTag(kTagPauseMenu), nullptr);
  EXPECT_FALSE(game->pauseMenu->isVisible());
  // Ten units in from 1024 and from 640, the upper right corner.
  EXPECT_EQ(game->pauseMenu->getPosition(), engine::Vec2(1014, 630));

  engine::Node* holder = game->getChildByTag(kTagBackground);
  ASSERT_NE(holder, nullptr);
  EXPECT_EQ(holder->getLocalZOrder(), kZBackground);

  ASSERT_NE(game->getChildByTag(kTagTouchGuide), nullptr) << "touch guide shown until the start";
  engine::Node* line = game->getChildByTag(kTagStartLine);
  ASSERT_NE(line, nullptr);
  EXPECT_EQ(line->getPosition(), engine::Vec2(0, 540));
  EXPECT_EQ(game->centerLabel->getString(), "");

  // The bubble sits at half the fish's on-screen height in the fish's own coordinates.
  EXPECT_FLOAT_EQ(game->fishBubbleSprite->getPositionY(),
                  game->fishSprite->getBoundingBox().size.height / 2);
  // The update is already scheduled by the build, while isGameStarted is still false.
  EXPECT_TRUE(game->isScheduled(engine::Node::kUpdateKey));
}

TEST_F(SceneStateTest, RemoveAllObjectsTakesOneChildPerTag) {
  Launch();
  Place("image/shark1.png", kTagShark, kZBarriers, 600, 300);
  Place("image/shark1.png", kTagShark, kZBarriers, 700, 300);
  Place("image/coin_1.png", kTagCoin, kZCollectibles, 700, 300);
  // Shells have a tag of their own each, so taking one child per tag clears the whole row, unlike
  // the two sharks that share a tag.
  for (int tag = kTagShellFirst; tag <= kTagShellLast; ++tag) {
    Place("image/shell.png", tag, kZCollectibles, 700, 300);
  }
  game->RemoveAllObjects();
  EXPECT_EQ(CountTag(kTagShark), 1) << "one of two sharks stays";
  EXPECT_EQ(CountTag(kTagCoin), 0);
  for (int tag = kTagShellFirst; tag <= kTagShellLast; ++tag) EXPECT_EQ(CountTag(tag), 0);
}

TEST_F(SceneStateTest, EnteringSetsTheCurrentSceneAndLeavingClearsItAndSaves) {
  Launch();
  EXPECT_EQ(g_SceneIndex, 2);
  EXPECT_EQ(g_CurrentScene, static_cast<void*>(game));

  // A second run scene built but not yet on the stage changes nothing.
  engine::Scene* next = SceneGame::createScene();
  EXPECT_EQ(g_CurrentScene, static_cast<void*>(game));

  // Changed just before the scene is replaced, so the 321 found in the store must have been
  // written on leaving.
  g_coinCount = 321;
  engine::Director::getInstance()->replaceScene(next);
  // The old layer leaves with its scene, so the pointer is dropped before the frames that carry
  // out the swap.
  game = nullptr;
  Tick(2);
  // Here one run scene follows another: the clearing done by the old one must not wipe out what
  // the new one sets on entering.
  EXPECT_EQ(g_SceneIndex, 2);
  EXPECT_NE(g_CurrentScene, nullptr);
  // Reloading makes the check read what was really saved, and the default of -1 would show a
  // missing key.
  harness->store().reload();
  EXPECT_EQ(harness->store().getIntegerForKey("COIN", -1), 321) << "leaving the stage saves";

  // An empty scene sets none of these globals, so the cleared values left by the run scene can be
  // seen.
  engine::Director::getInstance()->replaceScene(engine::Scene::create());
  Tick(2);
  EXPECT_EQ(g_SceneIndex, 0);
  EXPECT_EQ(g_CurrentScene, nullptr);
}

TEST_F(SceneStateTest, DumpListsEveryPlainField) {
  Launch();
  std::vector<engine::Node::Field> fields;
  game->describeFields(fields);
  // The list is kept by hand: a field added to the scene is not checked until its name stands here
  // too.
  for (const char* name : {"score",
                           "scoreTickCounter",
                           "blackoutTimer",
                           "coinsSinceShell",
                           "barrierCounter",
                           "stageStartScore",
                           "stageTargetScore",
                           "magnetTimer",
                           "gunTimer",
                           "shieldTimer",
                           "scrollSpeed",
                           "fishBaseScale",
                           "isTouching",
                           "isGameStarted",
                           "isPaused",
                           "isGameOver",
                           "isShopOpen",
                           "isCoinShopOpen",
                           "isPurchasePending",
                           "newRecordBonusGiven",
                           "isCutsceneRunning"}) {
    auto it = std::find_if(fields.begin(), fields.end(), [name](const engine::Node::Field& f) {
      return std::string(f.name) == name;
    });
    EXPECT_NE(it, fields.end()) << "missing " << name;
  }
}

TEST_F(SceneStateTest, FirstTouchStartsTheRunOnlyOnceTheGiftIsTaken) {
  // Overrides the true from SetUp before the scene is launched, so the gift is still open when the
  // first touch comes.
  g_firstGift = false;
  Launch();
  const int hearts = g_heartCount;
  harness->touchDown(500, 100);
  Tick();
  EXPECT_TRUE(game->isTouching);
  EXPECT_FALSE(game->isGameStarted) << "the gift panel is up";
  // The finger is lifted so that the next touchDown is a new touch and not the old one held on.
  harness->touchUp(500, 100);
  Tick();
  EXPECT_FALSE(game->isTouching);

  // The gift is marked as taken through the global, without a tap on the panel.
  g_firstGift = true;
  harness->touchDown(500, 100);
  Tick();
  EXPECT_TRUE(game->isGameStarted);
  EXPECT_TRUE(game->isCutsceneRunning);
  EXPECT_TRUE(game->isTouching);
  // Starting costs one heart, 30 to 29 here, and the blocked touch before it must have cost none.
  EXPECT_EQ(g_heartCount, hearts - 1);
  EXPECT_TRUE(game->pauseMenu->isVisible());
  EXPECT_GT(game->fishSprite->getPositionY(), 320) << "the starting touch already lifts the fish";
}

}  // namespace
}  // namespace tl::test
