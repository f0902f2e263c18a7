// The stage select scene: four pages of 24 stage buttons, hearts, wallet and the coin shop.
#pragma once

#include "engine/core/engine.h"
#include "shared/coin_shop.h"
#include "shared/heart_hud.h"
#include "shared/wallet_hud.h"

namespace tl {

class SceneStageSelect : public engine::Layer, public WalletHud, public HeartHud, public CoinShop {
 public:
  /// An engine scene holding one new SceneStageSelect.
  static engine::Scene* createScene();
  static SceneStageSelect* create();

  SceneStageSelect();
  ~SceneStageSelect() override;
  bool init() override;
  void onEnter() override;
  void onExit() override;
  void onKeyReleased(engine::KeyCode code) override;
  const char* typeName() const override { return "SceneStageSelect"; }

  void SaveData(bool flush) override;
  void CoinShopOpen() override;
  void CoinShopClose() override;

 protected:
  WalletHud& CoinShopWallet() override { return *this; }
};

}  // namespace tl
