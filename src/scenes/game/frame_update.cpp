#include "effects/particle_manager.h"
#include "scenes/game/kept_pointers.h"
#include "scenes/game/scene_game.h"

namespace tl {

namespace {

constexpr float kCutsceneSharkStep = 3;
constexpr float kBackgroundStep = 2;
constexpr float kBackgroundWrapSpan = 2272;
constexpr float kBackgroundWrapBack = 1136 - 4;
constexpr int kEnemyStartMetres = 10;
constexpr int kCoinStartMetres = 20;
constexpr int kLastBarrierMetres = 2;
constexpr int kCoinsPerShell = 2;
constexpr int kBarriersPerSecondBarrier = 60;
constexpr int kFramesPerScoreTick = 30;

}  // namespace

// Everything here counts frames: the engine's dt is deliberately unused.
void SceneGame::update(float dt) {
  (void)dt;
  // Whatever this frame removes, no kept pointer outlives its node past the frame.
  struct ForgetOnExit {
    SceneGame& game;
    ~ForgetOnExit() { ForgetRemovedNodes(game); }
  } forgetOnExit{*this};
  ArmShopButtons();
  if (!isGameStarted || isGameOver || isPaused) return;

  StepCutsceneShark();
  if (isShopOpen) {
    // The world stands still while the item shop is open.
    if (getChildByTag(kTagItemShopBg) == nullptr) {
      engine::log("no shop bg!!!!!!!!!!!!!!!!");
      ShopOpen();
    }
    return;
  }
  RunWorldFrame();
}

// The opening shark swims off to the right, and is gone once well past the edge.
void SceneGame::StepCutsceneShark() {
  if (isCutsceneRunning && getChildByTag(kTagCutsceneShark) != nullptr) {
    engine::Node* shark = getChildByTag(kTagCutsceneShark);
    shark->setPosition(shark->getPositionX() + kCutsceneSharkStep, shark->getPositionY());
    if (shark->getPositionX() > winSize.width + 2 * shark->getBoundingBox().size.width) {
      removeChildByTag(kTagCutsceneShark, true);
    }
  }
}

// One frame of running world, in its fixed order.
void SceneGame::RunWorldFrame() {
  ScrollBackground();
  if (isTouching) {
    DownUnitOffsetY();
  } else {
    UpUnitOffsetY();
  }
  RunGenerators();
  GenerateBullet();
  MoveEnemyLeft();
  MoveBulletRight();
  CheckCollision();
  CountDownItems();
  CountDownBlackout();
  ++scoreTickCounter;
  if (scoreTickCounter > kFramesPerScoreTick) ScoreTick();
}

void SceneGame::ScrollBackground() {
  if (engine::Node* holder = getChildByTag(kTagBackground)) {
    holder->setPosition(holder->getPositionX() - kBackgroundStep, holder->getPositionY());
    if (holder->getPositionX() <= winSize.width - kBackgroundWrapSpan) {
      holder->setPosition(winSize.width - kBackgroundWrapBack, 0);
      engine::log("RESET BACKGROUND PARALLAX...");
    }
  }
}

// What enters the course: special enemies, coins and every third time shells, barriers and
// every 61st time a second barrier.
void SceneGame::RunGenerators() {
  if (score > stageStartScore + kEnemyStartMetres) GenerateEnemy();

  if (score > stageStartScore + kCoinStartMetres) {
    GenerateCoin();
    ++coinsSinceShell;
    if (coinsSinceShell > kCoinsPerShell) {
      coinsSinceShell = 0;
      GenerateShell();
    }
  }

  if (score < stageTargetScore - kLastBarrierMetres) {
    GenerateBarrier();
    ++barrierCounter;
    if (barrierCounter > kBarriersPerSecondBarrier) {
      GenerateBarrier3();
      barrierCounter = 0;
    }
  }
}

void SceneGame::CountDownBlackout() {
  if (blackoutTimer > 1) {
    --blackoutTimer;
    ShadeBlackout();
  } else if (blackoutTimer == 1) {
    blackoutTimer = 0;
    EndBlackout();
  }
}

void SceneGame::particleUpdate(float dt) {
  CheckHeartCountRestore();
  ParticleManager* particles = ParticleManager::getInstance();
  particles->addTimeTick(dt);
  particles->garbageCollect(this);
}

}  // namespace tl
