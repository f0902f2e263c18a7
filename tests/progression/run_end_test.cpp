// Both run ends: their screens, unlock, EXP, saves, the leaderboard and the end-screen buttons.
#include "record/player_record.h"
#include "progression_fixture.h"

namespace tl::test {
namespace {

using RunEndTest = ProgressionTest;

struct FailScreenCase {
  int hearts;
  bool retry;
};

class FailScreenTest : public ProgressionTest,
                       public ::testing::WithParamInterface<FailScreenCase> {};

// Home and ranking are there with or without hearts; only the right-hand button depends on the
// count.
TEST_P(FailScreenTest, OffersRetryOnlyWithAHeartLeft) {
  const FailScreenCase c = GetParam();
  // Set before the launch to replace the 30 hearts from SetUp.
  g_heartCount = c.hearts;
  Launch();
  TakeUpCalls();
  game->EndGameByFail();
  EXPECT_TRUE(game->isGameOver);
  engine::MenuItemImage* home = ButtonOf(game, kTagHomeMenu);
  engine::MenuItemImage* ranking = ButtonOf(game, kTagMiddleMenu);
  ASSERT_NE(home, nullptr);
  ASSERT_NE(ranking, nullptr);
  EXPECT_EQ(home->getNormalImage(), "image/menu_home.png");
  EXPECT_EQ(ranking->getNormalImage(), "image/menu_ranking.png");
  engine::MenuItemImage* retry = ButtonOf(game, kTagRightMenu);
  EXPECT_EQ(retry != nullptr, c.retry) << c.hearts << " hearts";
  if (retry) {
    EXPECT_EQ(retry->getNormalImage(), "image/menu_play.png");
    // The menu is expected one button width plus 20 to the right of the centre, so its place
    // follows the image's size.
    const float w = retry->getBoundingBox().size.width;
    EXPECT_EQ(game->getChildByTag(kTagRightMenu)->getPosition(),
              engine::Vec2(game->winSize.width / 2 + w + 20, game->winSize.height / 2));
  }
  EXPECT_FALSE(game->pauseMenu->isVisible());
  // Only the last call is compared, which fixes the advertisement as the final step whatever was
  // reported before it.
  EXPECT_EQ(TakeUpCalls().back(), (UpCall{"callJavaShowAds", false, 0}));
}

INSTANTIATE_TEST_SUITE_P(Table, FailScreenTest,
                         ::testing::Values(FailScreenCase{0, false}, FailScreenCase{1, true}));

TEST_F(RunEndTest, ARunEndsOnceSoASecondEndInTheSameFrameChangesNothing) {
  g_iStageNumber = 3;
  g_lastUnlockStageNumber = 3;
  g_heartCount = 2;
  Launch();
  game->EndGameByFail();
  // The first end has already added its buttons, so this count is the baseline that the second end
  // must leave alone.
  const size_t children = game->getChildrenCount();
  TakeLog();
  TakeUpCalls();

  game->EndGameByFail();
  // A score at the target would clear the stage on this tick if the run were still going, so it
  // tries the other kind of end after the failure.
  game->score = game->stageTargetScore;
  game->ScoreTick();
  EXPECT_EQ(LogCount("End Game..."), 0);
  EXPECT_EQ(LogCount("End Game By MaxScore..."), 0);
  EXPECT_EQ(g_lastUnlockStageNumber, 3) << "a dead fish does not clear the stage";
  EXPECT_EQ(g_exp, 0);
  EXPECT_EQ(game->getChildByTag(kTagEnding), nullptr);
  EXPECT_EQ(game->getChildrenCount(), children) << "no second set of end-screen buttons";
}

// The highest unlocked stage before the run, the stage played, the highest one expected
// afterwards, and the text expected in the centre label.
struct ClearCase {
  int lastUnlocked;
  int stage;
  int unlockedAfter;
  const char* centre;
};

class StageClearTest : public ProgressionTest, public ::testing::WithParamInterface<ClearCase> {};

// The score is put on the target, so a single tick ends the run. The reward is 50 EXP times the
// stage number: stage 3 pays 150 even though it unlocks nothing.
TEST_P(StageClearTest, UnlocksOnlyTheNextOfTheHighestStageAndPaysExp) {
  const ClearCase c = GetParam();
  g_lastUnlockStageNumber = c.lastUnlocked;
  g_iStageNumber = c.stage;
  // A level-up would take EXP away again and spoil the comparison with the stage's reward.
  g_level = 1000;  // no level-up in the way
  Launch();
  TakeUpCalls();
  game->score = game->stageTargetScore;
  game->ScoreTick();
  ASSERT_TRUE(game->isGameOver);
  EXPECT_EQ(g_lastUnlockStageNumber, c.unlockedAfter) << "stage " << c.stage;
  EXPECT_EQ(game->centerLabel->getString(), c.centre);
  EXPECT_EQ(g_exp, c.stage * 50);
  engine::MenuItemImage* next = ButtonOf(game, kTagRightMenu);
  ASSERT_NE(next, nullptr);
  EXPECT_EQ(next->getNormalImage(), "image/menu_nextplay.png");
  ASSERT_NE(game->getChildByTag(kTagEnding), nullptr);
  EXPECT_EQ(game->getChildByTag(kTagEnding)->getLocalZOrder(), kZCutscene);
  // Read back from the save, so the clear itself must have written both values.
  EXPECT_EQ(StoredInt("LASTUNLOCKSTAGE"), c.unlockedAfter);
  EXPECT_EQ(StoredInt("EXP"), c.stage * 50);
  // Clearing a stage neither shows an advertisement nor submits a score; both belong to the failed
  // run.
  for (const UpCall& call : TakeUpCalls()) {
    EXPECT_NE(call.name, "callJavaShowAds");
    EXPECT_NE(call.name, "callJavaLeaderBoardSubmitScore");
  }
}

// Clearing 5 with 5 unlocked opens 6, while replaying 3 leaves 5 alone. Stage 96 is the last to
// unlock, so 96 and 97 both stay at 96 and get the other text.
INSTANTIATE_TEST_SUITE_P(Table, StageClearTest,
                         ::testing::Values(ClearCase{5, 5, 6, "STAGE CLEAR!"},
                                           ClearCase{5, 3, 5, "STAGE CLEAR!"},
                                           ClearCase{96, 96, 96, "CONGRATULATIONS!"},
                                           ClearCase{96, 97, 96, "CONGRATULATIONS!"}));

TEST_F(RunEndTest, NextStageWithoutAHeartStaysOnTheClearScreen) {
  g_iStageNumber = 4;
  g_heartCount = 0;
  Launch();
  game->score = game->stageTargetScore;
  game->ScoreTick();
  ASSERT_TRUE(game->isGameOver);
  TakeLog();
  TakeEffects();

  // The button is shown even without hearts, and the refusal comes at the tap. It plays the
  // failure sound and leaves the stage, the hearts and the end screen as they were.
  Tap(ButtonOf(game, kTagRightMenu));
  EXPECT_EQ(LogCount("Not Enough Heart."), 1);
  EXPECT_EQ(TakeEffects(), std::vector<std::string>{"sound/button_fail.wav"});
  EXPECT_EQ(g_iStageNumber, 4);
  EXPECT_EQ(g_heartCount, 0);
  EXPECT_TRUE(game->isGameOver);
  EXPECT_NE(game->getChildByTag(kTagRightMenu), nullptr);
  EXPECT_NE(game->getChildByTag(kTagEnding), nullptr);
}

// The stage number may go past the highest unlock of 96. Stage 97 has its own range, 28080 to
// 28615, which is 535 points long, and starting it costs a heart like any other next stage, here 3
// to 2.
TEST_F(RunEndTest, NextStageAfterTheLastStageRunsStage97) {
  g_iStageNumber = 96;
  g_heartCount = 3;
  Launch();
  game->score = game->stageTargetScore;
  game->ScoreTick();
  Tap(ButtonOf(game, kTagRightMenu));
  EXPECT_EQ(g_iStageNumber, 97);
  EXPECT_FALSE(game->isGameOver);
  EXPECT_EQ(g_heartCount, 2);
  EXPECT_EQ(game->stageStartScore, 28080);
  EXPECT_EQ(game->stageTargetScore, 28615);
  EXPECT_EQ(game->getChildByTag(kTagEnding), nullptr);
}

TEST_F(RunEndTest, RetryIsIgnoredWhileTheRunIsNotOver) {
  g_heartCount = 3;
  Launch();
  // Called directly because a run in progress has no such buttons to tap; a heart spent or a stage
  // change here would mean the callbacks ignore the run's state.
  game->OnMenuStartCallback(nullptr);
  game->OnMenuNextStageCallback(nullptr);
  EXPECT_EQ(g_heartCount, 3);
  EXPECT_EQ(g_iStageNumber, 1);
}

TEST_F(RunEndTest, RetryStartsTheSameStageForAHeart) {
  g_iStageNumber = 2;
  g_heartCount = 3;
  Launch();
  game->EndGameByFail();
  Tap(ButtonOf(game, kTagRightMenu));
  EXPECT_FALSE(game->isGameOver);
  EXPECT_EQ(g_iStageNumber, 2);
  EXPECT_EQ(g_heartCount, 2);
  // The home menu must go with the rest of the end screen, since the new run uses the same layer.
  EXPECT_EQ(game->getChildByTag(kTagHomeMenu), nullptr);
}

struct SubmitCase {
  int best;
  int score;
  std::vector<UpCall> calls;  // before the advertisement
};

class LeaderboardTest : public ProgressionTest, public ::testing::WithParamInterface<SubmitCase> {};

// The score is set directly and no tick runs, so the best distance stays as given. A submission
// needs the score to equal it: 400 against 500 sends nothing, 120 against 120 sends 120. Two zeros
// are equal but still send nothing.
TEST_P(LeaderboardTest, OnlyARunHoldingTheBestDistanceIsSubmitted) {
  const SubmitCase c = GetParam();
  g_highscore = c.best;
  Launch();
  game->score = c.score;
  TakeUpCalls();
  game->EndGameByFail();
  std::vector<UpCall> expected = c.calls;
  // Appended to each case because the advertisement follows a failed run with or without a
  // submission.
  expected.push_back({"callJavaShowAds", false, 0});
  EXPECT_EQ(TakeUpCalls(), expected) << "best " << c.best << ", score " << c.score;
  // The saved flag needs both a best of at least 1000 and a run that holds it.
  EXPECT_EQ(StoredBool("ACHIEVEMENT1000HIGHSCORE"), c.best >= 1000 && c.score == c.best);
}

// At 1000 the order counts too: the submission comes first, then the three achievement calls, each
// with argument 0.
INSTANTIATE_TEST_SUITE_P(
    Table, LeaderboardTest,
    ::testing::Values(SubmitCase{500, 400, {}}, SubmitCase{0, 0, {}},
                      SubmitCase{120, 120, {{"callJavaLeaderBoardSubmitScore", true, 120}}},
                      SubmitCase{1000,
                                 1000,
                                 {{"callJavaLeaderBoardSubmitScore", true, 1000},
                                  {"callJavaAchievementUpdate2", true, 0},
                                  {"callJavaAchievementUpdate4", true, 0},
                                  {"callJavaAchievementUpdate5", true, 0}}}));

TEST_F(RunEndTest, EachBestDistanceAchievementIsReportedOnce) {
  g_highscore = 700;
  Launch();
  game->score = 700;
  game->SubmitScoreToLeaderBoard();
  // Drops the first submission with the achievements it reported, so the second must show the bare
  // score and nothing else.
  TakeUpCalls();
  game->SubmitScoreToLeaderBoard();
  EXPECT_EQ(TakeUpCalls(), (std::vector<UpCall>{{"callJavaLeaderBoardSubmitScore", true, 700}}));
}

TEST_F(RunEndTest, RankingAsksTheHostEachTimeAndLeavesTheScreen) {
  Launch();
  game->EndGameByFail();
  const size_t children = game->getChildrenCount();
  TakeUpCalls();
  Tap(ButtonOf(game, kTagMiddleMenu));
  // The second tap proves that the first neither removed nor disabled the button.
  Tap(ButtonOf(game, kTagMiddleMenu));
  EXPECT_EQ(TakeUpCalls(), (std::vector<UpCall>{{"callJavaLeaderBoardDisplay", false, 0},
                                                {"callJavaLeaderBoardDisplay", false, 0}}));
  EXPECT_EQ(game->getChildrenCount(), children);
}

TEST_F(RunEndTest, HomeGoesToANewStageSelectScene) {
  Launch();
  game->EndGameByFail();
  Tap(ButtonOf(game, kTagHomeMenu));
  // The scene change is given 30 ticks before the running scene is read, so it need not be
  // complete within the tap.
  Tick(30);
  engine::Scene* running = engine::Director::getInstance()->getRunningScene();
  ASSERT_NE(running, nullptr);
  ASSERT_FALSE(running->getChildren().empty());
  // The layer is recognised by its type name, as the scene itself is only a container for it.
  EXPECT_STREQ(running->getChildren().front()->typeName(), "SceneStageSelect");
}

}  // namespace
}  // namespace tl::test
