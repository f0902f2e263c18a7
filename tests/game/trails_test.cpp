// Coins one at a time, shells in rows of ten with a gap set by the course speed.
#include <set>

#include "record/player_record.h"
#include "game_fixture.h"

namespace tl::test {
namespace {

using TrailsTest = GameTest;

// The calls counted by gapCalls are those that make no shell between the last of one row and the
// first of the next.
struct GapCase {
  int speed;
  int gapCalls;
};

class ShellRowTest : public GameTest, public ::testing::WithParamInterface<GapCase> {};

TEST_P(ShellRowTest, RowOfTenAtOneHeightThenAGapSetBySpeed) {
  const GapCase c = GetParam();
  Launch();
  Begin();
  // Set after Begin, so nothing done at the start of the run can change the speed under test.
  game->scrollSpeed = c.speed;
  const std::set<float> heights = {220, 270, 320, 370, 420};

  for (int row = 0; row < 2; ++row) {
    for (int i = 0; i < 10; ++i) {
      game->GenerateShell();
      engine::Node* shell = game->getChildByTag(kTagShellFirst + i);
      ASSERT_NE(shell, nullptr) << "row " << row << " shell " << i;
      ASSERT_EQ(shell, game->shellSprites[i]);
      EXPECT_EQ(heights.count(shell->getPositionY()), 1u) << shell->getPositionY();
      // The row's height is kept in the global shellRowY, which lets later calls put their shells
      // level with the first.
      EXPECT_FLOAT_EQ(shell->getPositionY(), shellRowY);
      const float w = shell->getContentSize().width;
      if (i == 0) {
        EXPECT_FLOAT_EQ(shell->getPositionX(), 1024 + w);
      } else {
        // The distance is measured from where the previous shell is now: with a width of 40 the
        // next one stands 55 further right, however far the course has moved in between.
        EXPECT_FLOAT_EQ(shell->getPositionX(), game->shellSprites[i - 1]->getPositionX() + w + 15)
            << "shell " << i;
      }
      // Moving the row between calls shows that the spacing follows the moving shells and is not
      // counted from a fixed start.
      game->MoveEnemyLeft();
      game->MoveEnemyLeft();
      game->MoveEnemyLeft();
    }
    EXPECT_EQ(shellRowIndex, 10);
    // The gap: calls until the next row's first shell.
    engine::Node* first = game->shellSprites[0];
    int calls = 0;
    // A new pointer in slot 0 marks the next row. The limit of 1000 ends the loop if no row ever
    // comes.
    while (game->shellSprites[0] == first && calls < 1000) {
      game->GenerateShell();
      ++calls;
    }
    // The extra one is the call that makes the new shell: a gap of 390 ends on call 391, and one
    // of 101 on call 102.
    EXPECT_EQ(calls, c.gapCalls + 1) << "speed " << c.speed;
    ASSERT_EQ(shellRowIndex, 1);
    // The new row's first shell shares its tag with the old row's first, so a single removal per
    // tag could leave one behind.
    for (int tag = kTagShellFirst; tag <= kTagShellLast; ++tag) {
      while (game->getChildByTag(tag) != nullptr) game->removeChildByTag(tag);
    }
    // Back to 0 so that the second pass starts its row on the first call, with no gap before it.
    shellRowIndex = 0;
  }
}

INSTANTIATE_TEST_SUITE_P(Speeds, ShellRowTest, ::testing::Values(GapCase{5, 390}, GapCase{18, 101}),
                         [](const ::testing::TestParamInfo<GapCase>& info) {
                           return "Speed" + std::to_string(info.param.speed);
                         });

TEST_F(TrailsTest, RowBreaksWhenThePreviousShellIsGone) {
  Launch();
  Begin();
  game->GenerateShell();
  game->GenerateShell();
  ASSERT_EQ(shellRowIndex, 2);
  // The index of 2 means that the next shell would line up behind shell 1, the one taken away
  // here.
  game->removeChildByTag(kTagShellFirst + 1);
  game->GenerateShell();
  EXPECT_EQ(shellRowIndex, 0);
  EXPECT_EQ(game->getChildByTag(kTagShellFirst + 2), nullptr) << "no shell on the breaking call";
  // With the old first shell gone, a shell found under this tag at the end must be the new one.
  game->removeChildByTag(kTagShellFirst);
  game->GenerateShell();
  EXPECT_EQ(shellRowIndex, 1);
  EXPECT_NE(game->getChildByTag(kTagShellFirst), nullptr) << "a new row begins";
}

TEST_F(TrailsTest, OneCoinAtATimeOnALaneAndRetiredPastTheLeftEdge) {
  Launch();
  Begin();
  game->GenerateCoin();
  engine::Node* coin = game->getChildByTag(kTagCoin);
  ASSERT_NE(coin, nullptr);
  const float h = coin->getContentSize().height;
  // Coins stand a whole number of their own heights from 320: with a height of 50, y 420 is lane
  // 2. A y between lanes would lose its fraction in the int cast and fail the comparison.
  const float lane = (coin->getPositionY() - 320) / h;
  EXPECT_FLOAT_EQ(lane, float(int(lane))) << coin->getPositionY();
  EXPECT_FLOAT_EQ(coin->getPositionX(), 1024 + coin->getContentSize().width);
  game->GenerateCoin();
  EXPECT_EQ(CountTag(kTagCoin), 1);

  coin->setPositionX(-coin->getBoundingBox().size.width);
  game->GenerateCoin();
  EXPECT_EQ(CountTag(kTagCoin), 1) << "exactly at the line it stays";
  // The limit is strict: a coin 40 wide stays at -40 and goes at -40.5.
  coin->setPositionX(-coin->getBoundingBox().size.width - 0.5f);
  game->GenerateCoin();
  EXPECT_EQ(CountTag(kTagCoin), 0) << "past the line it goes, and none comes on that call";
}

}  // namespace
}  // namespace tl::test
