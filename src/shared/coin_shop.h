// Coin shop panel: 900 shells for 100 coins, and three coin packs bought through the host.
// Shared by the run scene and the stage select scene; each says where the panel goes.
#pragma once

#include "host/purchase_listener.h"

namespace tl::engine {
class Node;
class Sprite;
}  // namespace tl::engine

namespace tl {

class WalletHud;

constexpr int kCoinShopPanelTag = 25;
constexpr int kCoinShopPanelZ = 17;
constexpr int kShellsPerExchange = 900;
constexpr int kCoinsPerExchange = 100;

class CoinShop : public PurchaseListener {
 public:
  virtual ~CoinShop() = default;

  engine::Sprite* coinShopBg = nullptr;  // owned by its parent node
  bool isCoinShopOpen = false;
  bool isPurchasePending = false;

  /// Opens the panel (the scene decides its parent and position).
  virtual void CoinShopOpen() = 0;
  virtual void CoinShopClose() = 0;

  // Button handlers. All are ignored while a host purchase is pending, except the close
  // button, which stays usable and drops the pending request so the panel never locks; the
  // host's late answer is still honoured by the down-calls below.
  void OnMenuCoinShopButtonCallback0(engine::Node* sender);
  void OnMenuCoinShopButtonCallback1(engine::Node* sender);
  void OnMenuCoinShopButtonCallback2(engine::Node* sender);
  void OnMenuCoinShopButtonCallback3(engine::Node* sender);
  void OnMenuCoinShopCloseButtonCallback(engine::Node* sender);

  // Host down-calls: a completion credits (and saves at once) whether or not this scene asked.
  void OnCompleteInAppPurchaseCoin1() override;
  void OnCompleteInAppPurchaseCoin2() override;
  void OnCompleteInAppPurchaseCoin3() override;
  void OnCancelInAppPurchase() override;

 protected:
  /// Builds the panel (tag 25, z 17) with its five buttons under parent at the given point,
  /// stores it in coinShopBg and sets isCoinShopOpen. The caller removes an old panel first.
  void BuildCoinShopPanel(engine::Node* parent, float x, float y);
  /// Extra reason to ignore the panel's buttons (the run scene: while paused).
  virtual bool CoinShopButtonsBlocked() const { return false; }
  /// The wallet the panel credits (the scene itself).
  virtual WalletHud& CoinShopWallet() = 0;
  /// Saves the player record with a flush.
  virtual void SaveData(bool flush) = 0;

 private:
  /// Credits a completed pack once, saves, and closes the panel.
  void CreditPurchase(int coins);
};

}  // namespace tl
