// The coin shop inside the run scene's item shop: the exchange, packs, pending and host answers.
#include "record/player_record.h"
#include "host/host_bridge.h"
#include "progression_fixture.h"

namespace tl::test {
namespace {

// Adds ways to open the coin shop and find its parts. The panel is a child of the item shop's
// panel, so each lookup goes through that one first.
class CoinShopTest : public ProgressionTest {
 protected:
  // Opens the item shop and, from its button, the coin shop.
  engine::Node* OpenCoinShop() {
    // The order matters: the coin shop opens inside the item shop, so the item shop must be there
    // first.
    Launch();
    game->ShopOpen();
    game->OnMenuCoinShopOpenButtonCallback(nullptr);
    return CoinShopPanel();
  }
  // Looks the panel up afresh on each call and gives null when either shop is closed, so the tests
  // use it as the check for "closed".
  engine::Node* CoinShopPanel() const {
    engine::Node* shop = game->getChildByTag(kTagItemShopBg);
    return shop ? shop->getChildByTag(kTagCoinShopBg) : nullptr;
  }
  // Offer 0 to 3, and 4 for the close button.
  engine::MenuItemImage* Offer(int index) const {
    // Finds a button by its image, two levels down: the panel's children are menus and their
    // children the buttons. Index 2 looks for image/coinbuy_2.png. The result is null when the
    // panel is closed, and a pointer kept from before a closing must not be reused.
    engine::Node* panel = CoinShopPanel();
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
};

TEST_F(CoinShopTest, OpensInsideTheItemShopOnlyAndNeverTwice) {
  Launch();
  TakeLog();
  // Without the item shop the call must leave a log line and nothing else: no flag set and no
  // panel attached to the scene.
  game->CoinShopOpen();
  EXPECT_EQ(LogCount("CoinShopOpen() : There is no ShopBG."), 1);
  EXPECT_FALSE(game->isCoinShopOpen);
  EXPECT_EQ(game->getChildByTag(kTagCoinShopBg), nullptr);

  game->ShopOpen();
  game->CoinShopOpen();
  game->CoinShopOpen();
  engine::Node* shop = game->getChildByTag(kTagItemShopBg);
  // Counts the panels by tag, since a lookup by tag returns a single node and would hide a second
  // one.
  int panels = 0;
  for (engine::Node* child : shop->getChildren()) panels += child->getTag() == kTagCoinShopBg;
  EXPECT_EQ(panels, 1);
  EXPECT_TRUE(game->isCoinShopOpen);
  engine::Node* panel = shop->getChildByTag(kTagCoinShopBg);
  EXPECT_EQ(panel->getPosition(),
            engine::Vec2(shop->getContentSize().width / 2, shop->getContentSize().height / 2));
  EXPECT_EQ(panel->getLocalZOrder(), 17);
}

TEST_F(CoinShopTest, ExchangeNeeds900ShellsAndRoomForTheCoins) {
  // One shell short of the price: the tap fails with its own sound, costs nothing and leaves the
  // panel open.
  g_shellCount = 899;
  OpenCoinShop();
  TakeLog();
  TakeEffects();
  Tap(Offer(0));
  EXPECT_EQ(LogCount("lack of shells."), 1);
  EXPECT_EQ(TakeEffects(), std::vector<std::string>{"sound/button_fail.wav"});
  EXPECT_EQ(g_shellCount, 899);
  EXPECT_NE(CoinShopPanel(), nullptr);

  g_shellCount = 900;
  // The exchange gives 100 coins and the wallet holds at most 999999999. From 999999900 the sum
  // would be 1000000000, one too many, so the shells must not be taken.
  g_coinCount = 999999900;
  TakeLog();
  Tap(Offer(0));
  EXPECT_EQ(LogCount("Cannot add coin anymore."), 1);
  EXPECT_EQ(g_shellCount, 900);
  EXPECT_EQ(g_coinCount, 999999900);

  // One coin less and the exchange just fits: 999999899 + 100 = 999999999. Both amounts are saved
  // and the coin shop closes.
  g_coinCount = 999999899;
  TakeEffects();
  Tap(Offer(0));
  EXPECT_EQ(g_shellCount, 0);
  EXPECT_EQ(g_coinCount, 999999999);
  EXPECT_EQ(StoredInt("COIN"), 999999999);
  EXPECT_EQ(StoredInt("SHELL"), 0);
  EXPECT_EQ(TakeEffects(),
            (std::vector<std::string>{"sound/getcoin.wav", "sound/button_click.wav"}));
  EXPECT_EQ(CoinShopPanel(), nullptr);
  EXPECT_FALSE(game->isCoinShopOpen);
  EXPECT_TRUE(game->isShopOpen) << "the item shop stays";
}

TEST_F(CoinShopTest, APackThatWouldOverflowIsNeverRequested) {
  // Pack 1 is worth 1000 coins, so this wallet would end one over the limit. The refusal has to
  // come before the host is asked, as the player would otherwise pay for coins that do not fit.
  g_coinCount = 999999000;
  OpenCoinShop();
  TakeUpCalls();
  TakeLog();
  Tap(Offer(1));
  EXPECT_EQ(LogCount("Cannot add coin anymore."), 1);
  EXPECT_TRUE(TakeUpCalls().empty());
  EXPECT_FALSE(game->isPurchasePending);

  // 999998999 + 1000 is exactly the limit, so the request goes out. It is now pending; the coins
  // come with the host's answer.
  g_coinCount = 999998999;
  Tap(Offer(1));
  EXPECT_EQ(TakeUpCalls(), (std::vector<UpCall>{{"callJavaInAppPurchase1", false, 0}}));
  EXPECT_TRUE(game->isPurchasePending);
}

// One request may be open at a time: four taps on three offers reach the host as a single call.
// The host's cancellation ends the wait, and the next tap asks again.
TEST_F(CoinShopTest, APendingPurchaseIgnoresOffersAndCancellationReleasesThem) {
  OpenCoinShop();
  TakeUpCalls();
  Tap(Offer(2));
  Tap(Offer(2));
  Tap(Offer(3));
  Tap(Offer(0));
  EXPECT_EQ(TakeUpCalls(), (std::vector<UpCall>{{"callJavaInAppPurchase2", false, 0}}));
  EXPECT_TRUE(game->isPurchasePending);

  nativeCancelInAppPurchase();
  EXPECT_FALSE(game->isPurchasePending);
  EXPECT_NE(CoinShopPanel(), nullptr) << "a cancellation keeps the panel open";
  Tap(Offer(3));
  EXPECT_EQ(TakeUpCalls(), (std::vector<UpCall>{{"callJavaInAppPurchase3", false, 0}}));
}

TEST_F(CoinShopTest, ACompletionCreditsOnceSavesAndClosesThePanel) {
  g_coinCount = 5;
  OpenCoinShop();
  Tap(Offer(1));
  // Taken after the offer's tap, so the sounds checked below are those of the completion: first
  // the coins, then the click of the closing panel.
  TakeEffects();
  nativeCompleteInAppPurchaseCoin1();
  EXPECT_EQ(g_coinCount, 1005);
  EXPECT_EQ(StoredInt("COIN"), 1005);
  EXPECT_FALSE(game->isPurchasePending);
  EXPECT_FALSE(game->isCoinShopOpen);
  EXPECT_EQ(CoinShopPanel(), nullptr);
  EXPECT_EQ(TakeEffects(),
            (std::vector<std::string>{"sound/getcoin.wav", "sound/button_click.wav"}));
  EXPECT_EQ(game->coinLabel->getString(), "1005");
}

// Unlike the check before a request, an answer from the host is not refused: the purchase is
// already made, so the wallet is filled to the limit and the rest is dropped. No offer is tapped
// here, so the credit does not depend on a pending request.
TEST_F(CoinShopTest, ACompletionPastTheLimitFillsTheWalletAndStillCloses) {
  OpenCoinShop();
  g_coinCount = 999999000;
  nativeCompleteInAppPurchaseCoin3();
  EXPECT_EQ(g_coinCount, 999999999);
  EXPECT_EQ(StoredInt("COIN"), 999999999);
  EXPECT_EQ(CoinShopPanel(), nullptr);
}

TEST_F(CoinShopTest, CloseStaysUsableWhilePendingAndALateAnswerStillCounts) {
  OpenCoinShop();
  Tap(Offer(2));
  ASSERT_TRUE(game->isPurchasePending);
  Tap(Offer(4));
  EXPECT_FALSE(game->isPurchasePending) << "closing drops the unanswered request";
  EXPECT_EQ(CoinShopPanel(), nullptr);
  EXPECT_FALSE(game->isCoinShopOpen);

  // The answer arrives with the panel closed and nothing pending, yet pack 2's 2500 coins must be
  // credited and saved.
  nativeCompleteInAppPurchaseCoin2();
  EXPECT_EQ(g_coinCount, 2500);
  EXPECT_EQ(StoredInt("COIN"), 2500);

  // The item shop is still open, so its button is enough to bring the coin shop back, ready for a
  // new request.
  game->OnMenuCoinShopOpenButtonCallback(nullptr);
  Tap(Offer(2));
  nativeCancelInAppPurchase();
  EXPECT_FALSE(game->isPurchasePending);
}

TEST_F(CoinShopTest, PanelButtonsAreIgnoredWhilePaused) {
  // Enough shells for the exchange, so the pause is the one reason left for it to do nothing. The
  // callbacks are called directly to test their own check, whatever happens to touches during a
  // pause.
  g_shellCount = 900;
  OpenCoinShop();
  game->isPaused = true;
  game->OnMenuCoinShopButtonCallback0(nullptr);
  game->OnMenuCoinShopButtonCallback1(nullptr);
  game->OnMenuCoinShopCloseButtonCallback(nullptr);
  EXPECT_EQ(g_shellCount, 900);
  EXPECT_FALSE(game->isPurchasePending);
  EXPECT_NE(CoinShopPanel(), nullptr);
}

}  // namespace
}  // namespace tl::test
