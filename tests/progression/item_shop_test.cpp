// The shop keeper's visits, buying items, the purchase count and the first gift.
#include "progression_fixture.h"
#include "record/player_record.h"

namespace tl::test {
namespace {

using ItemShopTest = ProgressionTest;

// Buttons of the item shop panel, in the order they are built.
enum PanelButton { kMagnetButton, kGunButton, kShieldButton, kCloseButton, kCoinShopButton };

// Finds a button by its image among the menus of the panel. The image list is indexed by the enum,
// so both must keep the same order when a button is added. Returns null when the shop is closed.
engine::MenuItemImage* PanelButtonOf(SceneGame* game, PanelButton which) {
  engine::Node* panel = game->getChildByTag(kTagItemShopBg);
  if (!panel) return nullptr;
  const char* images[] = {"image/itembuy_magnet.png", "image/itembuy_gun.png",
                          "image/itembuy_shield.png", "image/close.png", "image/btn_coinshop.png"};
  for (engine::Node* menu : panel->getChildren()) {
    for (engine::Node* child : menu->getChildren()) {
      auto* item = dynamic_cast<engine::MenuItemImage*>(child);
      if (item && item->getNormalImage() == images[which]) return item;
    }
  }
  return nullptr;
}

// The shop's buttons take touches once it has been open 15 ticks (250 ms).
constexpr int kShopArmTicks = 15;

// Runs the whole stage one score at a time from 405. The first tick, 406, brings the big keeper;
// after that the multiples of 30 bring normal ones: 420, 450 and 480. The next would be 510,
// beyond the target of 490.
TEST_F(ItemShopTest, Stage7SendsABigKeeperFirstThenNormalOnesEvery30) {
  g_iStageNumber = 7;
  Launch();
  ASSERT_EQ(game->stageStartScore, 405);
  ASSERT_EQ(game->stageTargetScore, 490);
  TakeLog();

  std::vector<std::pair<int, float>> visits;
  while (!game->isGameOver) {
    game->ScoreTick();
    // The log is emptied after each tick, so a line found here belongs to the current score. rfind
    // from position 0 tests for a prefix, so other log lines are skipped.
    for (const std::string& line : TakeLog()) {
      if (line.rfind("GenerateShopNpc(", 0) == 0) {
        visits.emplace_back(game->score, game->getChildByTag(kTagShopNpc)->getScale());
      }
    }
  }
  const std::vector<std::pair<int, float>> expected{
      {406, 2.6f}, {420, 1.2f}, {450, 1.2f}, {480, 1.2f}};
  EXPECT_EQ(visits, expected);
}

TEST_F(ItemShopTest, NoKeeperBeforeStage7AndOnlyTheNormalOneWhenTheFirstTickIsAMultipleOf30) {
  g_iStageNumber = 6;
  Launch();
  // The next tick gives 330, a multiple of 30 that would bring a keeper from stage 7 on.
  game->score = 329;
  game->ScoreTick();
  EXPECT_EQ(game->getChildByTag(kTagShopNpc), nullptr) << "stage 6 has no shop keeper at 330";

  g_iStageNumber = 7;
  // With the start at 419 the first tick lands on 420, where both rules apply. A single keeper of
  // normal size must come, not two and not the big one.
  game->stageStartScore = 419;
  game->stageTargetScore = 500;
  game->score = 419;
  TakeLog();
  game->ScoreTick();
  EXPECT_EQ(LogCount("GenerateShopNpc(420)"), 1);
  ASSERT_NE(game->getChildByTag(kTagShopNpc), nullptr);
  EXPECT_FLOAT_EQ(game->getChildByTag(kTagShopNpc)->getScale(), 1.2f);
}

TEST_F(ItemShopTest, With40CoinsTheMagnetIsBoughtAndTheGunSendsToTheCoinShop) {
  Launch();
  // Enough for the magnet at 30, which leaves 10: too little for the gun at 50 or the shield at
  // 100.
  g_coinCount = 40;
  // Puts one sprite under each barrier tag, so the purchase has something to clear away.
  for (int tag : {kTagShark, kTagTree, kTagBarrierShark, kTagSharkCompanion, kTagJellyfish}) {
    game->addChild(engine::Sprite::create("image/shark1.png"), kZBarriers, tag);
  }
  game->GenerateShopNpc(false);
  game->ShopOpen();
  // Without this wait the tap below would be ignored, as the shop's buttons are not yet armed.
  Tick(kShopArmTicks);
  ASSERT_TRUE(game->isShopOpen);
  ASSERT_NE(game->getChildByTag(kTagItemShopBg), nullptr);
  EXPECT_EQ(game->getChildByTag(kTagItemShopBg)->getLocalZOrder(), kZItemShop);
  TakeUpCalls();

  Tap(PanelButtonOf(game, kMagnetButton));
  EXPECT_EQ(g_coinCount, 10);
  EXPECT_FALSE(game->isShopOpen);
  EXPECT_EQ(game->getChildByTag(kTagItemShopBg), nullptr);
  EXPECT_EQ(game->getChildByTag(kTagShopNpc), nullptr);
  for (int tag : {kTagShark, kTagTree, kTagBarrierShark, kTagSharkCompanion, kTagJellyfish}) {
    EXPECT_EQ(game->getChildByTag(tag), nullptr) << "barrier unit " << tag << " cleared";
  }
  EXPECT_EQ(game->magnetTimer, 600);
  EXPECT_EQ(g_achievementBuy50Items, 1);
  // The host gets a step of 1 for the purchase, not the running total.
  EXPECT_EQ(TakeUpCalls(), (std::vector<UpCall>{{"callJavaAchievementUpdate3", true, 1}}));
  EXPECT_EQ(StoredInt("COIN"), 10) << "the shop's close saves the spent coins";
  EXPECT_EQ(StoredInt("ACHIEVEMENTBUY50ITEMS"), 1);

  // The item shop stays open after a refused purchase, so the second round calls ShopOpen with the
  // shop already there.
  for (PanelButton which : {kGunButton, kShieldButton}) {
    game->ShopOpen();
    Tick(kShopArmTicks);
    TakeLog();
    TakeEffects();
    Tap(PanelButtonOf(game, which));
    EXPECT_EQ(LogCount("lack of coins."), 1);
    EXPECT_EQ(TakeEffects(), std::vector<std::string>{"sound/button_fail.wav"});
    EXPECT_EQ(g_coinCount, 10);
    EXPECT_TRUE(game->isShopOpen);
    engine::Node* panel = game->getChildByTag(kTagItemShopBg);
    ASSERT_NE(panel, nullptr);
    EXPECT_NE(panel->getChildByTag(kTagCoinShopBg), nullptr) << "coin shop inside the panel";
    EXPECT_TRUE(game->isCoinShopOpen);

    TakeLog();
    // Called directly, because a tap might be stopped by the panel on top; this way the callbacks'
    // own check is what is tested.
    game->OnMenuShopButtonCallback1(nullptr);
    game->OnMenuShopCloseButtonCallback(nullptr);
    EXPECT_TRUE(TakeLog().empty()) << "item shop ignores presses under the coin shop";
    EXPECT_TRUE(game->isShopOpen);
    // Needed before the next round: while the coin shop is open, the item shop's buttons do
    // nothing.
    game->CoinShopClose();
  }
  // Still 1 after two refused purchases: the count goes up when an item is really bought, and the
  // host hears of nothing else.
  EXPECT_EQ(g_achievementBuy50Items, 1);
  EXPECT_TRUE(TakeUpCalls().empty());
}

TEST_F(ItemShopTest, The50thPurchaseIsReportedAndThe51stIsNot) {
  Launch();
  g_coinCount = 1000;
  // One below the goal, so the first purchase reaches 50 and is reported. The second still raises
  // the count to 51 but must not reach the host.
  g_achievementBuy50Items = 49;
  TakeUpCalls();
  game->ShopOpen();
  Tick(kShopArmTicks);
  Tap(PanelButtonOf(game, kShieldButton));
  EXPECT_EQ(g_achievementBuy50Items, 50);
  EXPECT_EQ(TakeUpCalls(), (std::vector<UpCall>{{"callJavaAchievementUpdate3", true, 1}}));
  // The shield runs for 630 ticks, 30 more than the magnet and the gun.
  EXPECT_EQ(game->shieldTimer, 630);

  game->ShopOpen();
  Tick(kShopArmTicks);
  Tap(PanelButtonOf(game, kGunButton));
  EXPECT_EQ(g_achievementBuy50Items, 51);
  EXPECT_TRUE(TakeUpCalls().empty());
  EXPECT_EQ(game->gunTimer, 600);
  EXPECT_EQ(g_coinCount, 1000 - 100 - 50);
}

// A finger tapping to steer when the shop opens under it: a tap that began before the shop, or
// within 250 ms of it, buys nothing; the first tap after that buys as ever.
TEST_F(ItemShopTest, TapsFromBeforeAndJustAfterTheShopOpensBuyNothing) {
  Launch();
  g_coinCount = 1000;
  // Marks the run as started, so that the touches below count as steering and none of them is the
  // one that starts it.
  game->isGameStarted = true;
  engine::Director* director = engine::Director::getInstance();
  // Opened once just to learn where the gun button is. The world position is kept and the button
  // pointer is not used again, since closing the shop removes the panel.
  game->ShopOpen();
  engine::MenuItemImage* gun = PanelButtonOf(game, kGunButton);
  ASSERT_NE(gun, nullptr);
  const engine::Vec2 onGun =
      gun->convertToWorldSpace({gun->getContentSize().width / 2, gun->getContentSize().height / 2});

  // Held from before: the touch went to the course, so lifting it on a button buys nothing.
  game->ShopClose();
  // Goes down while no shop is open and comes up over the gun button of the newly opened shop. A
  // purchase needs both ends of the touch on the button.
  director->pushTouchBegan(0, onGun);
  Tick();
  game->ShopOpen();
  Tick();
  director->pushTouchEnded(0, onGun);
  Tick();
  EXPECT_EQ(g_coinCount, 1000) << "a touch that began before the shop bought something";

  // One tap a tick (down and up together) on ticks 1 to 15 after the shop opened, then on 16.
  game->ShopClose();
  // Opening the shop again starts the wait from zero, so the ticks of the case above do not count.
  game->ShopOpen();
  // Touch down and up are queued together and handled by one tick. The 15th tap is still ignored;
  // the one after the loop falls on tick 16 and must buy.
  for (int tick = 1; tick <= kShopArmTicks; ++tick) {
    director->pushTouchBegan(0, onGun);
    director->pushTouchEnded(0, onGun);
    Tick();
    ASSERT_EQ(g_coinCount, 1000) << "a tap " << tick << " ticks after the shop opened bought";
    ASSERT_TRUE(game->isShopOpen);
  }
  director->pushTouchBegan(0, onGun);
  director->pushTouchEnded(0, onGun);
  Tick();
  EXPECT_EQ(g_coinCount, 1000 - 50) << "the first tap 16 ticks after the shop opened buys";
  EXPECT_FALSE(game->isShopOpen);
  EXPECT_GT(game->gunTimer, 0) << "the gun is equipped";
}

TEST_F(ItemShopTest, PurchasesAreIgnoredWhilePaused) {
  Launch();
  // Plenty of coins, so a purchase could fail for no reason but the pause. The coin shop's button
  // must be held back as well.
  g_coinCount = 1000;
  game->ShopOpen();
  game->isPaused = true;
  game->OnMenuShopButtonCallback1(nullptr);
  game->OnMenuCoinShopOpenButtonCallback(nullptr);
  EXPECT_EQ(g_coinCount, 1000);
  EXPECT_TRUE(game->isShopOpen);
  EXPECT_FALSE(game->isCoinShopOpen);
}

TEST_F(ItemShopTest, TheFirstGiftHoldsTheRunUntilTakenThenPays300AndSaves) {
  // Set before the launch, because the gift is expected in the scene as soon as it is built.
  g_firstGift = false;
  Launch();
  ASSERT_NE(game->getChildByTag(kTagFirstGift), nullptr);
  ASSERT_NE(game->getChildByTag(kTagFirstGiftGlow), nullptr);

  // A full tap away from the gift, the kind that starts the run once no gift is waiting.
  engine::Director::getInstance()->pushTouchBegan(0, {100, 100});
  engine::Director::getInstance()->pushTouchEnded(0, {100, 100});
  Tick();
  EXPECT_FALSE(game->isGameStarted) << "a touch on the course does not start the run yet";

  TakeEffects();
  Tap(ButtonOf(game, kTagFirstGift));
  EXPECT_EQ(g_coinCount, 300);
  EXPECT_TRUE(g_firstGift);
  EXPECT_EQ(game->getChildByTag(kTagFirstGift), nullptr);
  EXPECT_EQ(game->getChildByTag(kTagFirstGiftGlow), nullptr);
  EXPECT_EQ(TakeEffects(), std::vector<std::string>{"sound/getitem.wav"});
  EXPECT_EQ(StoredInt("COIN"), 300);
  EXPECT_TRUE(StoredBool("FIRSTGIFT"));
}

// At or near the cap the wallet fills up and the gift counts as taken: were it left owed, no run
// could ever start.
TEST_F(ItemShopTest, AGiftTheWalletCannotTakeInFullIsTakenAndTheRunStarts) {
  g_firstGift = false;
  // 300 more would make 1000000100, which is over the limit. The wallet stops at 999999999, so 199
  // coins are credited and the other 101 are lost.
  g_coinCount = 999999800;
  Launch();
  Tap(ButtonOf(game, kTagFirstGift));
  EXPECT_EQ(g_coinCount, 999999999);
  EXPECT_TRUE(g_firstGift);
  EXPECT_TRUE(StoredBool("FIRSTGIFT", false));
  EXPECT_EQ(StoredInt("COIN"), 999999999);
  // The same tap that did nothing while the gift was waiting must now start the run.
  engine::Director::getInstance()->pushTouchBegan(0, {100, 100});
  engine::Director::getInstance()->pushTouchEnded(0, {100, 100});
  Tick();
  EXPECT_TRUE(game->isGameStarted) << "a touch starts the run once the gift is taken";
}

TEST_F(ItemShopTest, NoGiftOnceTaken) {
  g_firstGift = true;
  Launch();
  EXPECT_EQ(game->getChildByTag(kTagFirstGift), nullptr);
}

}  // namespace
}  // namespace tl::test
