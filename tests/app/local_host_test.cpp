// The desktop host: purchases answered on a later frame through the down-call routing,
// leaderboard and achievements kept in host.rec beside the save.
#include "host/local_host.h"

#include <fstream>
#include <sstream>

#include "scene_fixture.h"

namespace tl::test {
namespace {

// Takes over the scene bridge fixture, so the tests can run real scenes against a LocalHost in
// place of the recording host.
class LocalHostTest : public SceneBridgeTest {
 protected:
  std::string ReadRecord(const LocalHost& h) {
    std::ifstream in(h.recordPath());
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
};

TEST_F(LocalHostTest, PurchaseIsCancelledByDefaultOnALaterFrame) {
  LocalHost desktop(harness.saveDir());
  // From here the shop button's up-call lands in this LocalHost, which queues its answer.
  setHostServices(&desktop);
  SceneStageSelect* select = RunStageSelect();
  ASSERT_NE(select, nullptr);
  select->CoinShopOpen();
  select->OnMenuCoinShopButtonCallback2(nullptr);
  EXPECT_TRUE(select->isPurchasePending) << "the answer is not given inside the button handler";
  EXPECT_EQ(desktop.pendingAnswers(), 1u);

  harness.takeLog();
  // Called by hand in the part of the later frame: pump() gives the waiting answer, which goes
  // through the down-call to the current scene and clears its pending flag.
  desktop.pump();
  EXPECT_EQ(desktop.pendingAnswers(), 0u);
  EXPECT_FALSE(select->isPurchasePending);
  EXPECT_EQ(g_coinCount, 0);
  EXPECT_TRUE(harness.logContains("Test : Java에서 호출(취소) g_SceneIndex : 1"));
}

TEST_F(LocalHostTest, GrantModeCompletesTheRequestedPack) {
  LocalHost desktop(harness.saveDir(), LocalHost::StoreMode::Grant);
  setHostServices(&desktop);
  SceneGame* game = RunGame();
  ASSERT_NE(game, nullptr);
  // The handlers belong to CoinShop and are called on the run scene, which works because SceneGame
  // derives from it.
  const struct {
    void (CoinShop::*press)(engine::Node*);
    int coins;
    const char* line;
  } packs[] = {{&CoinShop::OnMenuCoinShopButtonCallback1, 1000, "Test : Java에서 호출1"},
               {&CoinShop::OnMenuCoinShopButtonCallback2, 2500, "Test : Java에서 호출2"},
               {&CoinShop::OnMenuCoinShopButtonCallback3, 5000, "Test : Java에서 호출3"}};
  int expected = 0;
  for (const auto& p : packs) {
    (game->*p.press)(nullptr);
    EXPECT_EQ(g_coinCount, expected) << "nothing is credited before the next frame";
    harness.takeLog();
    desktop.pump();
    // The total goes 1000, 3500, 8500, so each pump() has to credit the pack just pressed and no
    // earlier one again.
    expected += p.coins;
    EXPECT_EQ(g_coinCount, expected);
    EXPECT_TRUE(harness.logContains(p.line));
    EXPECT_FALSE(game->isPurchasePending);
  }
}

TEST_F(LocalHostTest, LeaderboardAndAchievementsPersistBesideTheSave) {
  {
    LocalHost desktop(harness.saveDir());
    setHostServices(&desktop);
    callJavaLeaderBoardSubmitScore(120);
    // Lower than the 120 before it, so the best score must stay.
    callJavaLeaderBoardSubmitScore(80);
    // One call unlocks achievement 1, even with the argument 0, while achievement 3 counts its
    // calls and is still locked at 3.
    callJavaAchievementUpdate1(0);
    for (int i = 0; i < 3; ++i) callJavaAchievementUpdate3(1);
    EXPECT_EQ(desktop.bestScore(), 120);
    EXPECT_TRUE(desktop.achievementUnlocked(1));
    EXPECT_EQ(desktop.achievementProgress(3), 3);
    EXPECT_FALSE(desktop.achievementUnlocked(3));
    EXPECT_EQ(desktop.recordPath(), harness.saveDir() + "/host.rec");
    // The host dies at the end of this block, so the global pointer is cleared first. The host
    // made next can know the scores from the file alone.
    setHostServices(nullptr);
  }
  LocalHost again(harness.saveDir());
  EXPECT_EQ(again.bestScore(), 120);
  EXPECT_TRUE(again.achievementUnlocked(1));
  EXPECT_FALSE(again.achievementUnlocked(2));
  EXPECT_EQ(again.achievementProgress(3), 3);

  // 3 kept from the file and 60 more would make 63; the count stops at 50, which is also where the
  // achievement unlocks.
  for (int i = 0; i < 60; ++i) again.callJavaAchievementUpdate3(1);
  EXPECT_EQ(again.achievementProgress(3), 50) << "items bought count up to 50 only";
  EXPECT_TRUE(again.achievementUnlocked(3));
}

TEST_F(LocalHostTest, DamagedRecordLinesAreSkippedWithALogLine) {
  {
    // Written before the host is made, because the constructor reads the file.
    std::ofstream out(harness.saveDir() + "/host.rec");
    out << "LEADERBOARD 300\nACHIEVEMENT2 banana\nACHIEVEMENT9 1\nACHIEVEMENT4 1\nrubbish\n"
        << "ACHIEVEMENT3 999999\n";
  }
  harness.takeLog();
  LocalHost desktop(harness.saveDir());
  EXPECT_EQ(desktop.bestScore(), 300);
  EXPECT_FALSE(desktop.achievementUnlocked(2));
  EXPECT_TRUE(desktop.achievementUnlocked(4));
  EXPECT_EQ(desktop.achievementProgress(3), 50);
  // The three are "banana", which is no number, the unknown ACHIEVEMENT9, and "rubbish". The
  // oversized 999999 is not among them: it is cut to 50 without such a line.
  EXPECT_EQ(harness.logCount("host.rec line"), 3);
}

TEST_F(LocalHostTest, AdsAndTheLeaderboardScreenAreLogged) {
  LocalHost desktop(harness.saveDir());
  setHostServices(&desktop);
  harness.takeLog();
  callJavaShowAds();
  callJavaHideAds();
  callJavaLeaderBoardDisplay();
  EXPECT_TRUE(harness.logContains("desktop host: show ads"));
  EXPECT_TRUE(harness.logContains("desktop host: hide ads"));
  EXPECT_TRUE(harness.logContains("desktop host: leaderboard"));
}

TEST(LocalHostStoreModeTest, ParsesCancelAndGrantOnly) {
  // Starts as Grant, so the first parse has to change it to pass.
  LocalHost::StoreMode mode = LocalHost::StoreMode::Grant;
  EXPECT_TRUE(LocalHost::parseStoreMode("cancel", &mode));
  EXPECT_EQ(mode, LocalHost::StoreMode::Cancel);
  EXPECT_TRUE(LocalHost::parseStoreMode("grant", &mode));
  EXPECT_EQ(mode, LocalHost::StoreMode::Grant);
  EXPECT_FALSE(LocalHost::parseStoreMode("Grant", &mode));
  EXPECT_FALSE(LocalHost::parseStoreMode("", &mode));
  // The two refused words left the mode as the last accepted one had set it.
  EXPECT_EQ(mode, LocalHost::StoreMode::Grant);
}

}  // namespace
}  // namespace tl::test
