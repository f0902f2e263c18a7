// The stage select scene: four pages of 24 stage buttons, hearts, wallet and the coin shop.
//
// Node pointers are plain, non-owning references to children of the layer.
#pragma once

#include <vector>

#include "engine/core/engine.h"
#include "scenes/scene_layer.h"
#include "scenes/stage_select/scene_stage_select_tags.h"
#include "shared/coin_shop.h"
#include "shared/heart_hud.h"
#include "shared/wallet_hud.h"

namespace tl {

constexpr int kStagesPerPage = 24;
constexpr int kStagePageCount = 4;
constexpr int kStageCount = kStagesPerPage * kStagePageCount;

class SceneStageSelect : public SceneLayer<SceneStageSelect>,
                         public WalletHud,
                         public HeartHud,
                         public CoinShop {
 public:
  static constexpr const char* kCreateSceneLogLine = "SceneStageSelect::createScene()";

  SceneStageSelect();
  ~SceneStageSelect() override;
  bool init() override;
  void onEnter() override;
  void onExit() override;
  /// Runs every 0.5 s: hearts, then the run scene a stage button asked for.
  void update(float dt) override;
  void onKeyReleased(engine::KeyCode code) override;
  const char* typeName() const override { return "SceneStageSelect"; }
  void describeFields(std::vector<Field>& out) const override;

  void SaveData(bool flush) override;
  void PreloadResource();

  // --- page ---------------------------------------------------------------------------------
  void AttachButtons();
  /// Slot 1 (top left) to 24 of the current page.
  void AttachStageButton(int slot);
  void OnMenuLeftPageButtonCallback(engine::Node* sender);
  void OnMenuRightPageButtonCallback(engine::Node* sender);
  void OnMenuPauseCallback(engine::Node* sender);
  /// The device's back key (sender is null).
  void OnMenuBackCallback(engine::Node* sender);

  // --- launch and heart packs ---------------------------------------------------------------
  void OnMenuStageButtonCallback(engine::Node* sender, int stageNumber);
  void OnMenuHeartBuyButton1Callback(engine::Node* sender);
  void OnMenuHeartBuyButton2Callback(engine::Node* sender);
  void OnMenuHeartBuyButton3Callback(engine::Node* sender);

  // --- coin shop at the visible centre ------------------------------------------------------
  void CoinShopOpen() override;
  void CoinShopClose() override;

  // --- fields -------------------------------------------------------------------------------
  engine::Size winSize;
  engine::Size visibleSize;
  engine::Vec2 visibleOrigin;
  engine::Label* loadingLabel = nullptr;
  bool isStageLaunchRequested = false;
  engine::Menu* pauseMenu = nullptr;
  // The HUD counters come from WalletHud and HeartHud; coinShopBg, isCoinShopOpen and
  // isPurchasePending from CoinShop.

 protected:
  WalletHud& CoinShopWallet() override { return *this; }

 private:
  void ShowHeartPackOffer();
  void RemoveHeartPackOffer();
  void BuyHeartPack(int index);
};

}  // namespace tl
