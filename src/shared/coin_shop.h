// Coin shop panel: 900 shells for 100 coins, and three coin packs bought through the host.
// Shared by the run scene and the stage select scene; each says where the panel goes.
#pragma once

namespace tl::engine {
class Node;
class Sprite;
}  // namespace tl::engine

namespace tl {

class WalletHud;

class CoinShop {
 public:
  virtual ~CoinShop() = default;

  engine::Sprite* coinShopBg = nullptr;  // owned by its parent node
  bool isCoinShopOpen = false;
  bool isPurchasePending = false;

  /// Opens the panel (the scene decides its parent and position).
  virtual void CoinShopOpen() = 0;
  virtual void CoinShopClose() = 0;

  void OnMenuCoinShopButtonCallback0(engine::Node* sender);
  void OnMenuCoinShopButtonCallback1(engine::Node* sender);
  void OnMenuCoinShopButtonCallback2(engine::Node* sender);
  void OnMenuCoinShopButtonCallback3(engine::Node* sender);
  void OnMenuCoinShopCloseButtonCallback(engine::Node* sender);

  void OnCompleteInAppPurchaseCoin1();
  void OnCompleteInAppPurchaseCoin2();
  void OnCompleteInAppPurchaseCoin3();
  void OnCancelInAppPurchase();

 protected:
  /// Builds the panel (tag 25, z 17) with its five buttons under parent at the given point.
  void BuildCoinShopPanel(engine::Node* parent, float x, float y);
  /// Extra reason to ignore the panel's buttons (the run scene: while paused).
  virtual bool CoinShopButtonsBlocked() const { return false; }
  /// The wallet the panel credits (the scene itself).
  virtual WalletHud& CoinShopWallet() = 0;
  /// Saves the player record with a flush.
  virtual void SaveData(bool flush) = 0;
};

}  // namespace tl
