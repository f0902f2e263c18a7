// Stage buttons: launching, refusing, the heart pack offer, its purchases and the coin shop.
#include <gtest/gtest.h>

#include "record/player_record.h"
#include "engine/core/inspect.h"
#include "menus_test_support.h"
#include "scenes/game/scene_game.h"
#include "scenes/stage_select/scene_stage_select.h"

namespace tl::testing {
namespace {

using engine::inspect::drawnRect;

// Indexed by pack number minus one.
constexpr int kPackTags[] = {kStageSelectTagHeartPack1, kStageSelectTagHeartPack2,
                             kStageSelectTagHeartPack3};

// The restore clock just restarted, so no heart comes back during the test.
void SetHearts(int count) {
  // A count of 0 makes the next stage tap bring up the heart offer instead of a run.
  g_heartCount = count;
  g_heartRestoreTime = static_cast<uint32_t>(engine::wallTime());
}
void NoHearts() {
  SetHearts(0);
}

// Slots count from 1 as the stages on page 1 do, so slot 3 is element 2. at() throws if the page
// has fewer buttons.
engine::MenuItemImage* Button(SceneStageSelect* scene, int slot) {
  return StageButtons(scene).at(slot - 1);
}

// Follows one tap from the button to the running game: the request is noted at once, the
// transition follows within the time limit, and the heart count is still whole when the stage
// select is left.
TEST(StageLaunch, AStageWithAHeartLeftLaunchesTheRunWithinHalfASecond) {
  auto h = LaunchStageSelect([] {
    SetHearts(1);
    g_lastUnlockStageNumber = 3;
  });
  auto* scene = RunningLayer<SceneStageSelect>();
  ASSERT_NE(scene, nullptr);
  // Drops the sounds of the launch, so the check for silence below sees only what the tap caused.
  h->takeAudio();
  ASSERT_TRUE(h->tapNode(Button(scene, 3)));
  EXPECT_EQ(g_iStageNumber, 3);
  EXPECT_TRUE(scene->isStageLaunchRequested);
  EXPECT_NE(h->findText("LOADING..."), nullptr);
  EXPECT_TRUE(h->logContains("OnMenuStageButtonCallback : 3"));
  EXPECT_EQ(g_heartCount, 1) << "the heart is paid when the run starts, not here";
  int frames = 0;
  // The cap of 60 frames ends the loop if no transition comes. At the 1/60 second interval set by
  // SceneApp, the 30 frames allowed below are half a second.
  while (!engine::Director::getInstance()->isInTransition() && frames < 60) {
    h->step(1);
    ++frames;
  }
  EXPECT_LE(frames, 30);
  EXPECT_TRUE(PlayedEffects(h->takeAudio()).empty()) << "a stage button plays no sound";
  SettleTransition(*h);
  ASSERT_NE(RunningLayer<SceneGame>(), nullptr) << engine::inspect::dumpTree(h->scene());
  EXPECT_EQ(g_SceneIndex, 2) << "the run scene is now current";
  EXPECT_EQ(h->store().entries().at("HEARTCOUNT").value, 1) << "left without saving";
}

// Five hearts rule out the heart check as the reason for the refusal; stage 6 is the first one
// past the last unlocked stage, 5.
TEST(StageLaunch, ALockedStageIsRefusedEvenWithHearts) {
  auto h = LaunchStageSelect([] {
    SetHearts(5);
    g_lastUnlockStageNumber = 5;
  });
  auto* scene = RunningLayer<SceneStageSelect>();
  // Taken before the tap and compared 40 frames later, so a loading text or an offer that appeared
  // and stayed would show as a difference.
  const uint64_t before = h->frameHash();
  ASSERT_TRUE(h->tapNode(Button(scene, 6)));
  EXPECT_TRUE(h->logContains("OnMenuStageButtonCallback Locked Stage : 6"));
  EXPECT_FALSE(scene->isStageLaunchRequested);
  EXPECT_EQ(g_iStageNumber, 0);
  h->step(40);
  EXPECT_EQ(h->frameHash(), before) << "a locked stage changed the screen";
  EXPECT_FALSE(engine::Director::getInstance()->isInTransition());
}

TEST(StageLaunch, AnOutOfRangeStageIsRefused) {
  auto h = LaunchStageSelect([] {
    g_heartCount = 5;
    g_lastUnlockStageNumber = 200;  // a damaged record
  });
  auto* scene = RunningLayer<SceneStageSelect>();
  // Called directly because the page has no button for stage 97. With 200 as the last unlocked
  // stage, the lock test cannot be what refuses it, which leaves the range check.
  scene->OnMenuStageButtonCallback(nullptr, 97);
  EXPECT_TRUE(h->logContains("OnMenuStageButtonCallback : Invalid StageNumber (97)"));
  EXPECT_FALSE(scene->isStageLaunchRequested);
  EXPECT_EQ(g_iStageNumber, 0);
}

TEST(HeartOffer, NoHeartsShowsThreePacksOnceForTwoTaps) {
  auto h = LaunchStageSelect(NoHearts);
  auto* scene = RunningLayer<SceneStageSelect>();
  ASSERT_TRUE(h->tapNode(Button(scene, 1)));
  // The second tap must be refused and logged like the first, yet add no second set of packs; the
  // tag counts of 1 below check that.
  ASSERT_TRUE(h->tapNode(Button(scene, 1)));
  EXPECT_EQ(h->logCount("Not Enough Heart."), 2);
  EXPECT_FALSE(scene->isStageLaunchRequested);
  const char* hearts[] = {"10", "30", "90"};
  const char* prices[] = {"100", "200", "500"};
  float previousX = 0;
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(CountChildrenWithTag(scene, kPackTags[i]), 1) << "pack " << i + 1;
    engine::Node* menu = scene->getChildByTag(kPackTags[i]);
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->getLocalZOrder(), 16);
    auto* button = dynamic_cast<engine::MenuItemImage*>(menu->getChildren().front());
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->getNormalImage(), "image/heartbuy.png");
    EXPECT_EQ(button->getPressedImage(), "image/heartbuy_push.png");
    EXPECT_EQ(ChildLabels(button), (std::vector<std::string>{hearts[i], prices[i]}));
    const engine::Rect r = drawnRect(button);
    // The packs stand in a row around the middle of the 1024 x 640 design size, 10 apart: pack 1
    // is centred at 512 minus (width + 10), pack 2 at 512 and pack 3 at 512 plus (width + 10).
    EXPECT_FLOAT_EQ(r.getMidX(), 512 + (i - 1) * (r.size.width + 10)) << "pack " << i + 1;
    EXPECT_FLOAT_EQ(r.getMidY(), 320) << "pack " << i + 1;
    EXPECT_GT(r.getMidX(), previousX);
    previousX = r.getMidX();
  }
}

// One pack to tap, with the coins, hearts, coin shop state and sound expected afterwards, starting
// from 150 coins and no hearts.
struct PackCase {
  int pack;
  int coinsAfter;
  int heartsAfter;
  bool coinShopOpens;
  const char* effect;
};

class HeartPackPurchase : public ::testing::TestWithParam<PackCase> {};

TEST_P(HeartPackPurchase, With150CoinsBuysOnlyPackOneElseOpensTheCoinShop) {
  const PackCase c = GetParam();
  auto h = LaunchStageSelect([] {
    NoHearts();
    g_coinCount = 150;
  });
  auto* scene = RunningLayer<SceneStageSelect>();
  ASSERT_TRUE(h->tapNode(Button(scene, 1)));
  // Sounds and log lines from opening the offer are dropped here, so the checks below see only the
  // pack tap.
  h->takeAudio();
  h->takeLog();
  engine::Node* menu = scene->getChildByTag(kPackTags[c.pack - 1]);
  ASSERT_NE(menu, nullptr);
  ASSERT_TRUE(h->tapNode(menu->getChildren().front()));

  EXPECT_TRUE(h->logContains("HeartBuyButton" + std::to_string(c.pack)));
  EXPECT_EQ(g_coinCount, c.coinsAfter);
  EXPECT_EQ(g_heartCount, c.heartsAfter);
  // Compares nodes, not just text: the label found with the new amount must be the scene's own
  // coin label.
  EXPECT_EQ(h->findText(std::to_string(g_coinCount)), scene->coinLabel);
  EXPECT_EQ(scene->heartLabel->getString(), std::to_string(c.heartsAfter));
  // The offer closes whether the purchase went through or not.
  for (int tag : kPackTags) EXPECT_EQ(scene->getChildByTag(tag), nullptr) << "offer left open";
  EXPECT_EQ(PlayedEffects(h->takeAudio()), std::vector<std::string>{c.effect});
  EXPECT_EQ(h->logContains("Not enough coins."), c.coinShopOpens);
  EXPECT_EQ(scene->isCoinShopOpen, c.coinShopOpens);
  EXPECT_EQ(scene->getChildByTag(kStageSelectTagCoinShop) != nullptr, c.coinShopOpens);
  // The spent coins are so far only in memory; the test of leaving the scene below shows when they
  // reach the store.
  EXPECT_EQ(h->store().entries().count("COIN"), 0u) << "a heart purchase saved at once";
}

// Pack 1 costs 100: 150 - 100 leaves 50 coins, and 0 + 10 gives 10 hearts. Packs 2 and 3 cost 200
// and 500, so coins and hearts stay at 150 and 0 and the coin shop opens.
INSTANTIATE_TEST_SUITE_P(Packs, HeartPackPurchase,
                         ::testing::Values(PackCase{1, 50, 10, false, "sound/getitem.wav"},
                                           PackCase{2, 150, 0, true, "sound/button_fail.wav"},
                                           PackCase{3, 150, 0, true, "sound/button_fail.wav"}));

TEST(HeartOffer, BoughtHeartsGoAboveTheRestoreCapAndReachTheStoreOnLeaving) {
  auto h = LaunchStageSelect([] {
    NoHearts();
    // Exactly the price of pack 3, so the purchase must succeed when it leaves 0 coins.
    g_coinCount = 500;
  });
  auto* scene = RunningLayer<SceneStageSelect>();
  ASSERT_TRUE(h->tapNode(Button(scene, 1)));
  ASSERT_TRUE(h->tapNode(scene->getChildByTag(kStageSelectTagHeartPack3)->getChildren().front()));
  EXPECT_EQ(g_heartCount, 90);
  EXPECT_EQ(g_coinCount, 0);
  h->step(60);  // two restore checks
  // The restore checks must neither add to a count above the cap nor cut it back to the cap.
  EXPECT_EQ(g_heartCount, 90);
  h->key(engine::KeyCode::Back);
  // Leaving the scene is what writes the record, so the store is read only after the transition.
  SettleTransition(*h);
  EXPECT_EQ(h->store().entries().at("HEARTCOUNT").value, 90);
  EXPECT_EQ(h->store().entries().at("COIN").value, 0);
}

TEST(HeartOffer, AnUnaffordablePackOpensTheCoinShopAtTheCentreAndItCloses) {
  auto h = LaunchStageSelect(NoHearts);
  auto* scene = RunningLayer<SceneStageSelect>();
  ASSERT_TRUE(h->tapNode(Button(scene, 1)));
  ASSERT_TRUE(h->tapNode(scene->getChildByTag(kStageSelectTagHeartPack1)->getChildren().front()));
  engine::Node* panel = scene->getChildByTag(kStageSelectTagCoinShop);
  ASSERT_NE(panel, nullptr) << engine::inspect::dumpTree(scene);
  // The scene keeps its own pointer to the panel; it must be the same node that the tag finds.
  EXPECT_EQ(panel, static_cast<engine::Node*>(scene->coinShopBg));
  EXPECT_EQ(panel->getLocalZOrder(), 17);
  EXPECT_FLOAT_EQ(drawnRect(panel).getMidX(), 512);
  EXPECT_FLOAT_EQ(drawnRect(panel).getMidY(), 320);
  EXPECT_TRUE(h->logContains("CoinShopOpen()"));

  // Opening again leaves one panel.
  scene->CoinShopOpen();
  h->step(1);
  EXPECT_EQ(CountChildrenWithTag(scene, kStageSelectTagCoinShop), 1);

  ASSERT_TRUE(h->tapImage("image/close1.png"));
  EXPECT_EQ(scene->getChildByTag(kStageSelectTagCoinShop), nullptr);
  EXPECT_FALSE(scene->isCoinShopOpen);
  // The pointer is cleared along with the removal, so the scene does not keep hold of a panel that
  // has left the tree.
  EXPECT_EQ(scene->coinShopBg, nullptr);
}

TEST(HeartOffer, PurchaseCallbacksReachTheStageSelectScene) {
  auto h = LaunchStageSelect([] { g_coinCount = 10; });
  auto* scene = RunningLayer<SceneStageSelect>();
  // Opened first, so that the check below can show that the purchase closes the shop.
  scene->CoinShopOpen();
  h->step(1);
  // Called as a plain function in place of the host's report of a finished purchase. It credits
  // 2500 coins: 10 + 2500 = 2510.
  nativeCompleteInAppPurchaseCoin2();
  h->step(1);
  EXPECT_EQ(g_coinCount, 2510);
  EXPECT_FALSE(scene->isCoinShopOpen);
  EXPECT_EQ(h->store().entries().at("COIN").value, 2510) << "a credit is saved at once";
}

}  // namespace
}  // namespace tl::testing
