// What the host's purchase answers reach: the coin shop of the scene that is current. The
// scenes implement it and register with the bridge when they enter the stage, so the bridge
// never names a scene.
#pragma once

namespace tl {

/// Coins in each of the three packs the host sells.
constexpr int kPackCoins1 = 1000;
constexpr int kPackCoins2 = 2500;
constexpr int kPackCoins3 = 5000;

class PurchaseListener {
 public:
  virtual void OnCompleteInAppPurchaseCoin1() = 0;
  virtual void OnCompleteInAppPurchaseCoin2() = 0;
  virtual void OnCompleteInAppPurchaseCoin3() = 0;
  virtual void OnCancelInAppPurchase() = 0;

 protected:
  ~PurchaseListener() = default;  // never deleted through the bridge
};

}  // namespace tl
