// The run scene: one layer holding the whole state of a run of one stage. Retrying and going on
// to the next stage restart the run inside the same object.
//
// Node pointers below are plain, non-owning references to children of the scene (the scene
// graph owns the nodes). Follow one only after getChildByTag found its tag.
#pragma once

#include <cstdint>

#include "engine/core/engine.h"
#include "scenes/game/scene_game_tags.h"
#include "scenes/scene_layer.h"
#include "shared/coin_shop.h"
#include "shared/heart_hud.h"
#include "shared/wallet_hud.h"

namespace tl {

class SceneGame : public SceneLayer<SceneGame>, public WalletHud, public HeartHud, public CoinShop {
 public:
  static constexpr const char* kCreateSceneLogLine = "SceneGame::createScene()";

  SceneGame();
  ~SceneGame() override;
  void onEnter() override;
  void onExit() override;
  /// The frame update: runs every frame; the world moves only while a run is running.
  void update(float dt) override;
  bool init() override;
  bool onTouchBegan(engine::Touch* touch) override;
  void onTouchEnded(engine::Touch* touch) override;
  void onKeyReleased(engine::KeyCode code) override;
  /// The one-second timer: hearts and the particle clock.
  virtual void particleUpdate(float dt);
  const char* typeName() const override { return "SceneGame"; }
  /// The run's plain numbers and flags, by their field names.
  void describeFields(std::vector<Field>& out) const override;

  // --- assembly and run state ---------------------------------------------------------------
  void ResetVariables();
  void RemoveAllObjects();
  void SaveData(bool flush) override;
  void PreloadResource();

  // --- fish ---------------------------------------------------------------------------------
  void DownUnitOffsetY();
  void UpUnitOffsetY();
  void SmallerScaleFish();
  void BiggerScaleFish();

  // --- run start, touch guide, pause --------------------------------------------------------
  void StartGame();
  void ViewTouchGuide(bool forever);
  void OnTouchGuideActionEndCallback();
  void OnMenuPauseCallback(engine::Node* sender);
  void OnMenuBackCallback(engine::Node* sender);
  void PauseGame();
  void ShowMenuSoundOnOff();
  void OnMenuOptionCallback(engine::Node* sender);
  void OnMenuResumeCallback(engine::Node* sender);
  void ResumeGame();

  // --- world --------------------------------------------------------------------------------
  void GenerateEnemy();
  void GenerateBarrier();
  void GenerateBarrier3();
  void AddSharkUnit(int position);
  void AddTreeUnit();
  void AddBarrierShark3(int position);
  void AddBarrierJellyFish(int position);
  void GenerateCoin();
  void GenerateShell();
  void MoveEnemyLeft();
  void MoveBulletRight();
  void AdjustEnemySpeedUp();
  void CheckCollision();
  void CheckItemCollision();
  void CheckBulletCollision();
  void StartBlackout();
  void EndBlackout();
  void BlowFishCollisionEffect();
  void OnBlowFishCollisionEffectEndCallback();
  void ShrimpCollisionEffect();
  void OnShrimpCollisionEffectEndCallback();
  bool Dead();
  void FishAlive();
  void FishDead();

  // --- progression --------------------------------------------------------------------------
  /// The score tick (every 31st world frame).
  void ScoreTick();
  void UpdateScoreLabel();
  void IncreaseTotalDistance();
  void IncreaseExp(int amount);
  void LevelUp();
  void GenerateMagnetSampleItem();
  void GenerateGunSampleItem();
  void GenerateShieldSampleItem();
  void EquipMagnet();
  void EquipGun();
  void EquipShield();
  void GenerateBullet();
  /// Magnet, gun and shield countdowns of one world frame.
  void CountDownItems();
  void GenerateShopNpc(bool big);
  void ShopOpen();
  void ShopClose();
  void OnMenuShopButtonCallback1(engine::Node* sender);
  void OnMenuShopButtonCallback2(engine::Node* sender);
  void OnMenuShopButtonCallback3(engine::Node* sender);
  void OnMenuShopCloseButtonCallback(engine::Node* sender);
  void OnMenuCoinShopOpenButtonCallback(engine::Node* sender);
  void GiveFirstGift();
  void OnMenuFirstGiftCallback(engine::Node* sender);
  void EndGameByFail();
  void EndGameByMaxScore();
  void SubmitScoreToLeaderBoard();
  void OnMenuHomeCallback(engine::Node* sender);
  void OnMenuRankingCallback(engine::Node* sender);
  void OnMenuStartCallback(engine::Node* sender);
  void OnMenuNextStageCallback(engine::Node* sender);

  // --- coin shop inside the item shop panel -------------------------------------------------
  void CoinShopOpen() override;
  void CoinShopClose() override;

  // --- fields -------------------------------------------------------------------------------
  bool isTouching = false;
  engine::Size winSize;
  engine::Size visibleSize;
  engine::Vec2 visibleOrigin;
  engine::Sprite* fishSprite = nullptr;
  engine::Sprite* fishBubbleSprite = nullptr;
  float fishBaseScale = 0.4f;
  engine::Sprite* shrimpSprite = nullptr;
  engine::Sprite* blowfishSprite = nullptr;
  engine::Sprite* octopusSprite = nullptr;
  engine::Sprite* coinSprite = nullptr;
  engine::Sprite* shellSprites[10] = {};
  engine::Sprite* sharkSprite = nullptr;
  engine::Sprite* treeSprite = nullptr;
  engine::Sprite* barrierSharkSprite = nullptr;
  engine::Sprite* sharkCompanionSprite = nullptr;
  engine::Sprite* jellyfishSprite = nullptr;
  engine::Sprite* magnetItemSprite = nullptr;
  engine::Sprite* gunItemSprite = nullptr;
  engine::Sprite* shieldItemSprite = nullptr;
  engine::Sprite* bulletSprite = nullptr;
  engine::Sprite* magnetSprite = nullptr;
  engine::Sprite* magnetEffectSprite = nullptr;
  engine::Sprite* gunSprite = nullptr;
  engine::Sprite* shieldSprite = nullptr;
  engine::Sprite* shopNpcSprite = nullptr;
  engine::Sprite* itemShopBg = nullptr;
  engine::Sprite* blackoutSprite = nullptr;
  engine::Sprite* startLineSprite = nullptr;
  engine::Sprite* endLineSprite = nullptr;
  engine::Sprite* cutsceneSharkSprite = nullptr;
  engine::Label* progressLabel = nullptr;
  engine::Label* highScoreLabel = nullptr;
  engine::Label* centerLabel = nullptr;
  engine::Sprite* highscoreBarBg = nullptr;
  engine::Sprite* barBackground = nullptr;
  engine::ProgressTimer* progressBar = nullptr;
  int score = 0;
  int scoreTickCounter = 0;
  int blackoutTimer = 0;
  int coinsSinceShell = 0;
  int barrierCounter = 0;
  int stageStartScore = 0;
  int stageTargetScore = 0;
  int magnetTimer = 0;
  int gunTimer = 0;
  int shieldTimer = 0;
  bool isGameStarted = false;
  bool isPaused = false;
  bool isGameOver = false;
  bool isShopOpen = false;
  bool newRecordBonusGiven = false;
  bool isCutsceneRunning = false;
  int scrollSpeed = 5;
  engine::Vec2 fishStartPosition;
  engine::Menu* pauseMenu = nullptr;
  engine::Menu* homeMenu = nullptr;
  engine::Menu* middleMenu = nullptr;
  engine::Menu* rightMenu = nullptr;
  // isCoinShopOpen, isPurchasePending and coinShopBg come from CoinShop; the HUD counters from
  // WalletHud and HeartHud.

 protected:
  bool CoinShopButtonsBlocked() const override { return isPaused; }
  WalletHud& CoinShopWallet() override { return *this; }

 private:
  // --- assembly, in the order init builds the scene -------------------------------------------
  void BuildCutsceneShark();
  void BuildScoreBar();
  void BuildHighScoreBar();
  void BuildCenterLabel();
  void BuildStartLine();
  void BuildFish();
  void BuildPauseButton();
  void BuildBackground();

  // --- the frame update's steps ----------------------------------------------------------------
  void StepCutsceneShark();
  /// Lets the item shop's buttons take touches once the shop has been open a quarter second.
  void ArmShopButtons();
  void RunWorldFrame();
  void ScrollBackground();
  void RunGenerators();
  void CountDownBlackout();
  void CheckPickupCollision(const engine::Rect& fish);
  void CheckEatenCollision(const engine::Rect& fish, const engine::Rect& front);
  void CheckDeadlyCollision(const engine::Rect& front);

  // --- world helpers ------------------------------------------------------------------------
  /// Puts the equipped magnet, gun and shield in front of the fish's nose.
  void MoveFollowers();
  /// Removes a unit that has passed the left edge.
  void RetireIfOffScreen(engine::Node* unit);
  /// The magnet's pull on a coin or shell.
  void PullTowardFish(engine::Node* unit);
  /// A three-frame burst where a shrimp or blowfish was eaten; onEnd removes it.
  void ShowEatenBurst(engine::Node* eaten, const char* first, const char* second, const char* third,
                      int tag, void (SceneGame::*onEnd)());
  /// With reduced flashing: the ink's darkness for the frame it has been shown.
  void ShadeBlackout();

  /// The director's tick on which the item shop last opened.
  uint64_t shopOpenedTick_ = 0;
};

/// Shell-row state shared by every run scene of the process (not reset between runs).
extern int shellRowIndex;
extern float shellRowY;

}  // namespace tl
