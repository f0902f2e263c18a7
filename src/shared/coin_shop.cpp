#include "shared/coin_shop.h"

namespace tl {

void CoinShop::OnMenuCoinShopButtonCallback0(engine::Node* sender) {
  (void)sender;
}
void CoinShop::OnMenuCoinShopButtonCallback1(engine::Node* sender) {
  (void)sender;
}
void CoinShop::OnMenuCoinShopButtonCallback2(engine::Node* sender) {
  (void)sender;
}
void CoinShop::OnMenuCoinShopButtonCallback3(engine::Node* sender) {
  (void)sender;
}
void CoinShop::OnMenuCoinShopCloseButtonCallback(engine::Node* sender) {
  (void)sender;
}
void CoinShop::OnCompleteInAppPurchaseCoin1() {}
void CoinShop::OnCompleteInAppPurchaseCoin2() {}
void CoinShop::OnCompleteInAppPurchaseCoin3() {}
void CoinShop::OnCancelInAppPurchase() {}
void CoinShop::BuildCoinShopPanel(engine::Node* parent, float x, float y) {
  (void)parent;
  (void)x;
  (void)y;
}

}  // namespace tl
