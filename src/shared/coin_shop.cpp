/*
 * Builds the panel and runs the two ways to gain coins. The shell exchange finishes inside its own
 * click, while a pack click only raises isPurchasePending and calls the host; its coins arrive
 * later through a completion, which ends in CreditPurchase. Wallet, saving and closing come from
 * the derived scene through virtual methods.
 */
#include "shared/coin_shop.h"

#include "engine/core/engine.h"
#include "host/host_bridge.h"
#include "record/player_record.h"
#include "shared/sound_effect.h"
#include "shared/wallet_hud.h"

namespace tl {

namespace {

constexpr int kButtonZ = 17;

// Wraps one image item in a menu of its own. The anchor goes on the item and the position on the
// menu, so the anchor decides which point of the image sits at that position.
engine::Menu* MakeButton(const char* normal, const char* pressed, engine::Vec2 anchor,
                         engine::Vec2 at, engine::MenuItem::Callback cb) {
  engine::MenuItemImage* item = engine::MenuItemImage::create(normal, pressed, std::move(cb));
  item->setAnchorPoint(anchor);
  engine::Menu* menu = engine::Menu::create(item);
  menu->setPosition(at);
  return menu;
}

}  // namespace

void CoinShop::BuildCoinShopPanel(engine::Node* parent, float x, float y) {
  coinShopBg = engine::Sprite::create("image/coinshop_bg.png");
  coinShopBg->setAnchorPoint({0.5f, 0.5f});
  coinShopBg->setPosition(x, y);
  parent->addChild(coinShopBg, kCoinShopPanelZ, kCoinShopPanelTag);

  const engine::Size panel = coinShopBg->getContentSize();
  const float w = panel.width;
  const float h = panel.height;
  // The cast cuts the row to a whole number: a panel 415 high gives 177.5, which becomes 177.
  const float row = static_cast<float>(static_cast<int>(h / 2 - 30));
  const engine::Vec2 centre{0.5f, 0.5f};

  // The four offers stand at the fifths of the width, spread by -30, -10, +10 and +30, which makes
  // every step w / 5 + 20: for w = 800 they are at 130, 310, 490 and 670. Each callback captures
  // this, so the shop object must outlive the panel's buttons.
  coinShopBg->addChild(
      MakeButton("image/coinbuy_0.png", "image/coinbuy_0_push.png", centre, {w / 5 - 30, row},
                 [this](engine::Node* s) { OnMenuCoinShopButtonCallback0(s); }),
      kButtonZ);
  coinShopBg->addChild(
      MakeButton("image/coinbuy_1.png", "image/coinbuy_1_push.png", centre, {2 * w / 5 - 10, row},
                 [this](engine::Node* s) { OnMenuCoinShopButtonCallback1(s); }),
      kButtonZ);
  coinShopBg->addChild(
      MakeButton("image/coinbuy_2.png", "image/coinbuy_2_push.png", centre, {3 * w / 5 + 10, row},
                 [this](engine::Node* s) { OnMenuCoinShopButtonCallback2(s); }),
      kButtonZ);
  coinShopBg->addChild(
      MakeButton("image/coinbuy_3.png", "image/coinbuy_3_push.png", centre, {4 * w / 5 + 30, row},
                 [this](engine::Node* s) { OnMenuCoinShopButtonCallback3(s); }),
      kButtonZ);
  // Anchored by its top right corner, which lies 10 past the panel's right edge and 10 below its
  // top.
  coinShopBg->addChild(
      MakeButton("image/close1.png", "image/close1.png", {1, 1}, {w + 10, h - 10},
                 [this](engine::Node* s) { OnMenuCoinShopCloseButtonCallback(s); }),
      kButtonZ);

  isCoinShopOpen = true;
}

void CoinShop::OnMenuCoinShopButtonCallback0(engine::Node* sender) {
  (void)sender;
  if (isPurchasePending || CoinShopButtonsBlocked()) return;
  // Shells and coin room are both checked before either count changes, so a refused exchange
  // leaves the wallet as it was.
  if (g_shellCount < kShellsPerExchange) {
    engine::log("lack of shells.");
    PlaySoundEffect("sound/button_fail.wav");
    return;
  }
  WalletHud& wallet = CoinShopWallet();
  if (!wallet.CheckCanAddCoin(kCoinsPerExchange)) {
    engine::log("Cannot add coin anymore.");
    return;
  }
  engine::log("Coin0");
  // The results can be ignored, since the checks above already proved that both calls succeed.
  wallet.SubShell(kShellsPerExchange);
  wallet.AddCoin(kCoinsPerExchange);
  // Saved after both changes, so the record gets the whole exchange and not one half of it.
  SaveData(true);
  PlaySoundEffect("sound/getcoin.wav");
  PlaySoundEffect("sound/button_click.wav");
  CoinShopClose();
}

namespace {

// One coin pack request: refused before anything is asked when the wallet could not take it.
template <class Request>
void RequestPack(CoinShop& shop, WalletHud& wallet, int coins, const char* line, Request request) {
  if (!wallet.CheckCanAddCoin(coins)) {
    engine::log("Cannot add coin anymore.");
    return;
  }
  engine::log("%s", line);
  // Raised before the request: if the host answered during the call, the answer would clear the
  // flag, and raising it afterwards would leave it stuck.
  shop.isPurchasePending = true;
  request();
}

}  // namespace

void CoinShop::OnMenuCoinShopButtonCallback1(engine::Node* sender) {
  (void)sender;
  if (isPurchasePending || CoinShopButtonsBlocked()) return;
  // The room check uses the same constant that the matching completion credits, so the two amounts
  // must stay paired.
  RequestPack(*this, CoinShopWallet(), kPackCoins1, "Coin1", callJavaInAppPurchase1);
}

void CoinShop::OnMenuCoinShopButtonCallback2(engine::Node* sender) {
  (void)sender;
  if (isPurchasePending || CoinShopButtonsBlocked()) return;
  RequestPack(*this, CoinShopWallet(), kPackCoins2, "Coin2", callJavaInAppPurchase2);
}

void CoinShop::OnMenuCoinShopButtonCallback3(engine::Node* sender) {
  (void)sender;
  if (isPurchasePending || CoinShopButtonsBlocked()) return;
  RequestPack(*this, CoinShopWallet(), kPackCoins3, "Coin3", callJavaInAppPurchase3);
}

void CoinShop::OnMenuCoinShopCloseButtonCallback(engine::Node* sender) {
  (void)sender;
  // Tested before the pending request is touched, so a blocked click neither drops it nor closes
  // the panel.
  if (CoinShopButtonsBlocked()) return;
  // A host that never answers must not keep the panel open for ever.
  if (isPurchasePending) {
    engine::log("CoinShop : pending purchase dropped on close.");
    isPurchasePending = false;
  }
  PlaySoundEffect("sound/button_click.wav");
  CoinShopClose();
}

void CoinShop::OnCompleteInAppPurchaseCoin1() {
  engine::log("OnCompleteInAppPurchaseCoin1");
  CreditPurchase(kPackCoins1);
}

void CoinShop::OnCompleteInAppPurchaseCoin2() {
  engine::log("OnCompleteInAppPurchaseCoin2");
  CreditPurchase(kPackCoins2);
}

void CoinShop::OnCompleteInAppPurchaseCoin3() {
  engine::log("OnCompleteInAppPurchaseCoin3");
  CreditPurchase(kPackCoins3);
}

void CoinShop::CreditPurchase(int coins) {
  CoinShopWallet().AddCoin(coins);
  // On disk before anything else can happen to the scene.
  SaveData(true);
  PlaySoundEffect("sound/getcoin.wav");
  PlaySoundEffect("sound/button_click.wav");
  CoinShopClose();
  // Cleared last, so the offer buttons stay ignored until the credit, the save and the close are
  // done.
  isPurchasePending = false;
}

void CoinShop::OnCancelInAppPurchase() {
  engine::log("OnCancelInAppPurchase");
  // The panel stays open, and its offers answer clicks again.
  isPurchasePending = false;
}

}  // namespace tl
