// The score tick: progress, finish line, stage end, best-distance bonus, EXP and levels.
#include <algorithm>

#include "record/player_record.h"
#include "progression_fixture.h"

namespace tl::test {
namespace {

using ScoreTickTest = ProgressionTest;

// Stage 1 runs from 0 to 55. At 27 the progress is 27 / 55, or 49.09 percent, shown as 49 in both
// the label and the bar.
TEST_F(ScoreTickTest, Stage1ShowsProgressDrawsFinishLineAndEndsOnTheTickAfterTheTarget) {
  g_iStageNumber = 1;
  Launch();
  ASSERT_EQ(game->stageStartScore, 0);
  ASSERT_EQ(game->stageTargetScore, 55);

  game->score = 26;
  game->ScoreTick();
  EXPECT_EQ(game->score, 27);
  EXPECT_EQ(game->progressLabel->getString(), "49%");
  EXPECT_FLOAT_EQ(game->progressBar->getPercentage(), 49);

  // The first tick goes from 52 to 53 and draws nothing; the line appears on the next one, which
  // starts from 53, two short of the target.
  game->score = 52;
  game->ScoreTick();
  EXPECT_EQ(game->getChildByTag(kTagEndLine), nullptr) << "finish line before score 53";
  game->ScoreTick();
  EXPECT_EQ(game->score, 54);
  engine::Node* line = game->getChildByTag(kTagEndLine);
  ASSERT_NE(line, nullptr) << "finish line on the tick from 53 to 54";
  EXPECT_EQ(line->getPosition(), engine::Vec2(game->winSize.width + 300, 0));
  EXPECT_EQ(line->getLocalZOrder(), kZLines);

  game->ScoreTick();
  EXPECT_EQ(game->score, 55);
  EXPECT_FALSE(game->isGameOver) << "reaching the target does not end the stage yet";

  // This tick finds the score already on the target: it ends the stage and leaves the score at 55,
  // yet still adds one to the total distance.
  const int distanceBefore = g_totalDistance;
  game->ScoreTick();
  EXPECT_EQ(game->score, 55);
  EXPECT_TRUE(game->isGameOver);
  EXPECT_EQ(game->progressLabel->getString(), "100%");
  EXPECT_EQ(g_totalDistance, distanceBefore + 1) << "the ending tick still counts distance";
  EXPECT_EQ(LogCount("End Game By MaxScore..."), 1);
}

// The bonus is in coins, and 0 means that the record pays nothing.
struct RecordCase {
  int stage;
  int oldBest;
  int bonus;
};

class NewRecordBonusTest : public ProgressionTest,
                           public ::testing::WithParamInterface<RecordCase> {};

TEST_P(NewRecordBonusTest, PaysOnceByTheNewBestDistance) {
  const RecordCase c = GetParam();
  g_iStageNumber = c.stage;
  g_highscore = c.oldBest;
  Launch();
  // Starting level with the old best makes the very next tick the one that passes it: 49 becomes
  // 50 and pays 5 coins.
  game->score = c.oldBest;
  TakeEffects();

  game->ScoreTick();
  EXPECT_EQ(g_highscore, c.oldBest + 1);
  EXPECT_EQ(g_coinCount, c.bonus) << "best " << c.oldBest << " passed";
  EXPECT_EQ(game->highScoreLabel->getColor(), engine::Color3B::red());
  EXPECT_EQ(game->highScoreLabel->getString(), std::to_string(c.oldBest + 1) + "m");
  const std::vector<std::string> effects = TakeEffects();
  // The pickup sound goes with a real payment, so a bonus of zero must stay silent.
  EXPECT_EQ(std::count(effects.begin(), effects.end(), "sound/getitem.wav"), c.bonus > 0 ? 1 : 0);

  // These ticks go on raising the best distance, but the run's one bonus is already used.
  for (int i = 0; i < 3; ++i) game->ScoreTick();
  EXPECT_EQ(g_coinCount, c.bonus) << "no second bonus in the same run";
}

INSTANTIATE_TEST_SUITE_P(Table, NewRecordBonusTest,
                         ::testing::Values(RecordCase{1, 0, 0}, RecordCase{1, 49, 5},
                                           RecordCase{4, 199, 50}, RecordCase{5, 299, 100}));

TEST_F(ScoreTickTest, AFirstRecordBelow50PaysNothingLaterInTheRun) {
  g_iStageNumber = 1;
  Launch();
  // With no earlier record, this first tick sets a best of 1 and uses up the run's bonus at zero
  // coins. Reaching 50 later therefore pays nothing, unlike a run that starts with a best of 49.
  game->ScoreTick();
  EXPECT_EQ(g_highscore, 1);
  game->score = 49;
  game->ScoreTick();
  EXPECT_EQ(g_highscore, 50);
  EXPECT_EQ(g_coinCount, 0);
}

// Stage 1 pays 50 EXP and stage 2 pays 100. The total of 150 brings level 2, resets EXP to 0 and
// gives 100 coins.
TEST_F(ScoreTickTest, ClearingStage1Then2ReachesLevel2WithItsCoinsAndPicture) {
  g_iStageNumber = 1;
  // Each next stage costs a heart, and this test starts two of them.
  g_heartCount = 5;
  g_highscore = 1000;  // keeps record bonuses out of the coin count
  Launch();
  game->score = 55;
  game->ScoreTick();
  ASSERT_TRUE(game->isGameOver);
  EXPECT_EQ(g_level, 1);
  EXPECT_EQ(g_exp, 50);
  EXPECT_EQ(game->getChildByTag(kTagLevelUp), nullptr);

  Tap(ButtonOf(game, kTagRightMenu));
  ASSERT_EQ(g_iStageNumber, 2);
  ASSERT_FALSE(game->isGameOver);
  game->score = game->stageTargetScore;
  game->ScoreTick();
  ASSERT_TRUE(game->isGameOver);
  EXPECT_EQ(g_level, 2);
  EXPECT_EQ(g_exp, 0);
  EXPECT_EQ(g_coinCount, 100);
  engine::Node* picture = game->getChildByTag(kTagLevelUp);
  ASSERT_NE(picture, nullptr);
  EXPECT_EQ(picture->getLocalZOrder(), kZHud);

  // The level-up picture outlives the reset for the next run, and only the first score tick takes
  // it away.
  Tap(ButtonOf(game, kTagRightMenu));
  EXPECT_NE(game->getChildByTag(kTagLevelUp), nullptr) << "stays over the next run's start";
  game->ScoreTick();
  EXPECT_EQ(game->getChildByTag(kTagLevelUp), nullptr) << "gone at the next run's first tick";
}

// Each counter is placed at the largest 32-bit int, where one more would overflow, and must stay
// there.
TEST_F(ScoreTickTest, CountersStopAtTheirLimits) {
  Launch();
  g_totalDistance = 2147483647;
  game->IncreaseTotalDistance();
  EXPECT_EQ(g_totalDistance, 2147483647);

  g_exp = 2147483647;
  game->IncreaseExp(50);
  EXPECT_EQ(g_exp, 2147483647);

  g_level = 2147483647;
  // At the limit the call stops before its visible part, so no picture appears either.
  game->LevelUp();
  EXPECT_EQ(g_level, 2147483647);
  EXPECT_EQ(game->getChildByTag(kTagLevelUp), nullptr) << "no level past the limit";
}

}  // namespace
}  // namespace tl::test
