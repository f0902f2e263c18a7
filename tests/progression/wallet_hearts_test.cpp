// Wallet limits and HUD counters, and the heart restore rule with its bar.
#include "record/player_record.h"
#include "progression_fixture.h"

namespace tl::test {
namespace {

using WalletTest = ProgressionTest;

TEST_F(WalletTest, TheHudShowsBothCountsAndTheMarksGrowOnAGainOnly) {
  g_coinCount = 12;
  g_shellCount = 34;
  Launch();
  EXPECT_EQ(game->coinLabel->getString(), "12");
  EXPECT_EQ(game->shellLabel->getString(), "34");
  EXPECT_EQ(game->coinLabel->getPosition(), engine::Vec2(70, 615));
  EXPECT_EQ(game->shellMarkSprite->getPosition(), engine::Vec2(30, 575));

  TakeLog();
  EXPECT_FALSE(game->AddCoin(-1));
  EXPECT_FALSE(game->AddShell(-1));
  EXPECT_FALSE(game->SubCoin(-1));
  EXPECT_FALSE(game->SubShell(-1));
  EXPECT_FALSE(game->CheckCanAddCoin(-1));
  // One line for each of the five refused calls above.
  EXPECT_EQ(LogCount("value is minus."), 5);
  EXPECT_FLOAT_EQ(game->coinMarkSprite->getScale(), 1) << "a refused amount changes no node";
  EXPECT_FLOAT_EQ(game->shellMarkSprite->getScale(), 1);

  // Adding zero is accepted and grows the mark like a gain, though the count stays at 12; only
  // negative amounts are refused.
  EXPECT_TRUE(game->AddCoin(0));
  EXPECT_FLOAT_EQ(game->coinMarkSprite->getScale(), 1.2f);
  EXPECT_EQ(g_coinCount, 12);

  game->ScoreTick();
  EXPECT_FLOAT_EQ(game->coinMarkSprite->getScale(), 1) << "the score tick sets the mark back";
}

TEST_F(WalletTest, CountsStayWithinNineNines) {
  Launch();
  g_coinCount = 999999000;
  // 999999000 plus 999 is exactly the limit and fits; plus 1000 is one too many.
  EXPECT_TRUE(game->CheckCanAddCoin(999));
  EXPECT_FALSE(game->CheckCanAddCoin(1000));
  // False does not mean that nothing was added: the count is filled up to the limit and the rest
  // is lost.
  EXPECT_FALSE(game->AddCoin(5000));
  EXPECT_EQ(g_coinCount, 999999999);
  EXPECT_EQ(game->coinLabel->getString(), "999999999");
  // Adding this to the full count would exceed a 32-bit int, so a plain sum could wrap to a
  // negative value and pass the check.
  EXPECT_FALSE(game->CheckCanAddCoin(2147483647)) << "no overflow on a huge amount";

  EXPECT_TRUE(game->SubCoin(999999999));
  EXPECT_EQ(g_coinCount, 0);
  // A subtraction larger than the count is refused whole, so the count cannot go below zero.
  EXPECT_FALSE(game->SubCoin(1));
  EXPECT_EQ(g_coinCount, 0);

  g_shellCount = 7;
  EXPECT_TRUE(game->SubShell(7));
  EXPECT_EQ(g_shellCount, 0);
  EXPECT_FALSE(game->SubShell(1));

  g_shellCount = 999999990;
  g_achievement900Shells = false;
  TakeUpCalls();
  // 999999990 plus 10 is one over the limit, so this takes the capped path although the count is
  // far above 900.
  EXPECT_FALSE(game->AddShell(10));
  EXPECT_EQ(g_shellCount, 999999999);
  EXPECT_FALSE(g_achievement900Shells) << "the capped path reports no achievement";
  EXPECT_TRUE(TakeUpCalls().empty());
}

TEST_F(WalletTest, The900ShellsAchievementIsReportedOnceAndSaved) {
  g_shellCount = 899;
  Launch();
  TakeUpCalls();
  EXPECT_TRUE(game->AddShell(1));
  EXPECT_TRUE(g_achievement900Shells);
  EXPECT_EQ(TakeUpCalls(), (std::vector<UpCall>{{"callJavaAchievementUpdate1", true, 0}}));
  EXPECT_TRUE(StoredBool("ACHIEVEMENT900SHELLS"));
  // At 901 the condition still holds, and only the stored flag keeps the host from being told
  // again.
  EXPECT_TRUE(game->AddShell(1));
  EXPECT_TRUE(TakeUpCalls().empty());
}

// Times are in seconds, and the bar is the percentage of the 300 seconds towards the next heart.
struct HeartCase {
  const char* name;
  int hearts;
  uint32_t restoreTime;
  std::time_t now;
  int heartsAfter;
  uint32_t restoreTimeAfter;
  float bar;
};

// Lets GoogleTest show the case's name instead of its raw bytes.
void PrintTo(const HeartCase& c, std::ostream* os) {
  *os << c.name;
}

class HeartRestoreTest : public ProgressionTest, public ::testing::WithParamInterface<HeartCase> {};

TEST_P(HeartRestoreTest, RestoresOnePer300SecondsUpTo30) {
  const HeartCase c = GetParam();
  Launch();
  // Set after the launch, so that only the direct check below works on these values.
  g_heartCount = c.hearts;
  g_heartRestoreTime = c.restoreTime;
  engine::setWallTime(c.now);
  game->CheckHeartCountRestore();
  EXPECT_EQ(g_heartCount, c.heartsAfter) << c.name;
  EXPECT_EQ(g_heartRestoreTime, c.restoreTimeAfter) << c.name;
  EXPECT_FLOAT_EQ(game->heartRestoreProgressBar->getPercentage(), c.bar) << c.name;
  // The globals were changed without touching the label, so its text is compared only where the
  // check changed the count.
  if (c.heartsAfter != c.hearts) {
    EXPECT_EQ(game->heartLabel->getString(), std::to_string(c.heartsAfter)) << c.name;
  }
}

// At 1299 the wait is 299 of 300 seconds, so the bar shows 99. After 750 seconds two hearts come
// and the remaining 150 give a bar of 50, but the stored time moves to now, so those seconds do
// not count towards the next heart. Two hours would give 24 hearts, yet 25 stops at 30. A count of
// 31 is left alone, and a clock behind the stored time changes nothing.
INSTANTIATE_TEST_SUITE_P(
    Table, HeartRestoreTest,
    ::testing::Values(HeartCase{"29 at 1299", 29, 1000, 1299, 29, 1000, 99},
                      HeartCase{"29 at 1300", 29, 1000, 1300, 30, 1300, 0},
                      HeartCase{"28 with 750 s", 28, 1000, 1750, 30, 1750, 50},
                      HeartCase{"25 after two hours", 25, 1000, 1000 + 7200, 30, 8200, 0},
                      HeartCase{"31 after a purchase", 31, 1000, 1005, 31, 1005, 0},
                      HeartCase{"never set", 0, 0, 1700000000, 30, 1700000000, 66},
                      HeartCase{"clock set back", 20, 5000, 4000, 20, 5000, 0},
                      HeartCase{"one heart, remainder lost", 10, 1000, 1450, 11, 1450, 50}));

TEST_F(WalletTest, AfterTheClockWasSetBackTheNextHeartComes300SecondsAfterTheStoredTime) {
  Launch();
  g_heartCount = 20;
  g_heartRestoreTime = 5000;
  engine::setWallTime(4000);
  game->CheckHeartCountRestore();
  // 299 seconds after the stored 5000, one short of a heart; the time spent at 4000 must not have
  // moved the starting point.
  engine::setWallTime(5299);
  game->CheckHeartCountRestore();
  EXPECT_EQ(g_heartCount, 20);
  engine::setWallTime(5300);
  game->CheckHeartCountRestore();
  EXPECT_EQ(g_heartCount, 21);
  EXPECT_EQ(game->heartLabel->getString(), "21");
}

TEST_F(WalletTest, TheRunScenesOneSecondTimerRestoresHearts) {
  engine::setWallTime(10000);
  g_heartCount = 29;
  g_heartRestoreTime = 10000;
  Launch();
  engine::setWallTime(10300);
  // Nothing calls the check directly here, so the heart can only come from the scene's own timer,
  // which 61 ticks are enough to reach.
  Tick(61);
  EXPECT_EQ(g_heartCount, 30);
  EXPECT_EQ(game->heartLabel->getString(), "30");
}

}  // namespace
}  // namespace tl::test
