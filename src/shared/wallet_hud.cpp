#include "shared/wallet_hud.h"

namespace tl {

void WalletHud::BuildWalletHud(engine::Node* scene) {
  (void)scene;
}
bool WalletHud::AddCoin(int amount) {
  (void)amount;
  return false;
}
bool WalletHud::SubCoin(int amount) {
  (void)amount;
  return false;
}
bool WalletHud::CheckCanAddCoin(int amount) {
  (void)amount;
  return false;
}
bool WalletHud::SubShell(int amount) {
  (void)amount;
  return false;
}
bool WalletHud::AddShell(int amount) {
  (void)amount;
  return false;
}
void WalletHud::UpdateCoinCountLabel() {}

}  // namespace tl
