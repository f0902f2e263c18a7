// The same coin shop on the stage select scene: on the scene itself, pending, host answers.
#include "record/player_record.h"
#include "host/host_bridge.h"
#include "progression_fixture.h"
#include "scenes/stage_select/scene_stage_select.h"

namespace tl::test {
namespace {

class StageSelectCoinShopTest : public ProgressionTest {
 protected:
  // Uses EXPECT because a fatal assertion cannot be used in a function that returns a value; tests
  // therefore assert on the returned pointer before going on.
  SceneStageSelect* OpenCoinShop() {
    select = LaunchScene<SceneStageSelect>(SceneStageSelect::createScene);
    EXPECT_NE(select, nullptr);
    if (select) select->CoinShopOpen();
    return select;
  }
  // Finds a button by its image: 0 to 3 are the offers, and from 4 up it is the close button. It
  // searches again on each call, as the panel may have closed, and needs OpenCoinShop to have
  // succeeded first. Nullptr makes Tap fail.
  engine::MenuItemImage* Offer(int index) const {
    engine::Node* panel = select->getChildByTag(kCoinShopPanelTag);
    if (!panel) return nullptr;
    const std::string image =
        index < 4 ? "image/coinbuy_" + std::to_string(index) + ".png" : "image/close1.png";
    for (engine::Node* menu : panel->getChildren()) {
      for (engine::Node* child : menu->getChildren()) {
        auto* item = dynamic_cast<engine::MenuItemImage*>(child);
        if (item && item->getNormalImage() == image) return item;
      }
    }
    return nullptr;
  }
  SceneStageSelect* select = nullptr;
};

TEST_F(StageSelectCoinShopTest, OpensOnTheSceneAtTheCentreOnce) {
  ASSERT_NE(OpenCoinShop(), nullptr);
  // Opening again while the panel is up must add nothing, which the count below checks.
  select->CoinShopOpen();
  int panels = 0;
  for (engine::Node* child : select->getChildren()) panels += child->getTag() == kCoinShopPanelTag;
  EXPECT_EQ(panels, 1);
  engine::Node* panel = select->getChildByTag(kCoinShopPanelTag);
  const engine::Size win = engine::Director::getInstance()->getWinSize();
  EXPECT_EQ(panel->getPosition(), engine::Vec2(win.width / 2, win.height / 2));
  EXPECT_EQ(panel->getLocalZOrder(), kCoinShopPanelZ);
  EXPECT_TRUE(select->isCoinShopOpen);
}

// Offer 0 trades 900 shells for 100 coins. From 999999900 that would make 1000000000, one over the
// limit, so it is refused and the shells stay; from 999999899 it lands exactly on 999999999.
TEST_F(StageSelectCoinShopTest, ExchangesShellsAtTheLimitAndSaves) {
  g_shellCount = 900;
  g_coinCount = 999999900;
  ASSERT_NE(OpenCoinShop(), nullptr);
  TakeLog();
  Tap(Offer(0));
  EXPECT_EQ(LogCount("Cannot add coin anymore."), 1);
  EXPECT_EQ(g_shellCount, 900);

  g_coinCount = 999999899;
  Tap(Offer(0));
  EXPECT_EQ(g_coinCount, 999999999);
  EXPECT_EQ(g_shellCount, 0);
  EXPECT_EQ(StoredInt("COIN"), 999999999);
  // A completed exchange closes the shop, while the refused one left it open for the second tap.
  EXPECT_EQ(select->getChildByTag(kCoinShopPanelTag), nullptr);
  EXPECT_EQ(select->coinLabel->getString(), "999999999");
}

TEST_F(StageSelectCoinShopTest, PendingTapsRequestOnceAndTheHostsAnswersReachThisScene) {
  ASSERT_NE(OpenCoinShop(), nullptr);
  // The host's answers carry no scene, so the index has to name this one before any answer is
  // sent.
  ASSERT_EQ(g_SceneIndex, 1);
  Tap(Offer(2));
  // The first tap leaves the purchase pending, so this one must not send a second request.
  Tap(Offer(2));
  EXPECT_EQ(TakeUpCalls(), (std::vector<UpCall>{{"callJavaInAppPurchase2", false, 0}}));

  // Cancelling clears the pending state but keeps the panel, which is why the same offer can be
  // tapped again below.
  nativeCancelInAppPurchase();
  EXPECT_FALSE(select->isPurchasePending);
  EXPECT_NE(select->getChildByTag(kCoinShopPanelTag), nullptr);

  Tap(Offer(2));
  nativeCompleteInAppPurchaseCoin2();
  EXPECT_EQ(g_coinCount, 2500);
  EXPECT_EQ(StoredInt("COIN"), 2500);
  EXPECT_FALSE(select->isPurchasePending);
  EXPECT_EQ(select->getChildByTag(kCoinShopPanelTag), nullptr);
  EXPECT_FALSE(select->isCoinShopOpen);
}

TEST_F(StageSelectCoinShopTest, CloseStaysUsableWhilePending) {
  ASSERT_NE(OpenCoinShop(), nullptr);
  Tap(Offer(1));
  ASSERT_TRUE(select->isPurchasePending);
  Tap(Offer(4));
  EXPECT_FALSE(select->isPurchasePending);
  EXPECT_EQ(select->getChildByTag(kCoinShopPanelTag), nullptr);
  // The answer comes after the panel closed and the pending flag was cleared, and the 1000 coins
  // are still added and saved.
  nativeCompleteInAppPurchaseCoin1();
  EXPECT_EQ(g_coinCount, 1000) << "a late completion still credits";
  EXPECT_EQ(StoredInt("COIN"), 1000);
}

}  // namespace
}  // namespace tl::test
