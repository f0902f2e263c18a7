/*
 * Puts the game into a repeatable state without a window or sound, and counts heap allocations
 * through a replaced global operator new. A Session changes process-wide state (the director, the
 * audio engine and the game's globals), so two of them at once would disturb each other. The usual
 * path is construct, runScene(), makeBusy(), then tick() with keepBusy() when a frame needs it.
 */
#include "bench/bench_support.h"

#include <stdlib.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <new>

#include "engine/core/engine.h"
#include "record/player_record.h"
#include "scenes/game/scene_game.h"
#include "scenes/game/scene_game_tags.h"

namespace {
std::atomic<long> gAllocations{0};
}

// The standard array form forwards here, so it is counted too. Frees do not lower the count:
// compare two readings to get the cost of a stretch of code. Relaxed order is enough because the
// count guards no other data.
void* operator new(std::size_t size) {
  gAllocations.fetch_add(1, std::memory_order_relaxed);
  // malloc(0) may return null, which would look like a failure, so at least one byte is requested.
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept {
  std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
  std::free(p);
}

namespace tl::bench {

long allocationCount() {
  return gAllocations.load(std::memory_order_relaxed);
}

Session::Session() {
  char tmpl[] = "/tmp/tidelark-bench-XXXXXX";
  saveDir_ = mkdtemp(tmpl) ? tmpl : "/tmp";
  engine::setLogLevel(engine::LogLevel::Off);
  engine::setAssetRoot(TIDELARK_ASSET_DIR);
  engine::setWallTime(1700000000);
  // Must come before LoadPlayerRecord(), so that the record is looked up in the session's folder.
  tl::PlayerStore().setDirectory(saveDir_);
  engine::Director* d = engine::Director::getInstance();
  d->reset();
  if (!d->getView()) d->setView(std::make_unique<engine::View>("Tidelark"));
  d->getView()->setDesignResolutionSize(1024, 640, engine::ResolutionPolicy::ExactFit);
  d->setRenderBackend(&renderer_);
  engine::AudioEngine::getInstance().setBackend(&audio_);
  ResetPlayerRecordToStaticStart();
  LoadPlayerRecord();
  g_firstGift = true;
  g_sfx = true;
  g_fx = true;
}

Session::~Session() {
  engine::Director::getInstance()->reset();
  // The backends are members of this session, so they are detached before they are destroyed.
  engine::Director::getInstance()->setRenderBackend(nullptr);
  engine::AudioEngine::getInstance().setBackend(nullptr);
  std::error_code ec;
  std::filesystem::remove_all(saveDir_, ec);
}

SceneGame* Session::runScene(int stage) {
  g_iStageNumber = stage;
  engine::Director* d = engine::Director::getInstance();
  d->runWithScene(SceneGame::createScene());
  d->tick();
  return dynamic_cast<SceneGame*>(d->getRunningScene()->getChildren().front());
}

void Session::makeBusy(SceneGame& game) {
  g_heartCount = 1000000;
  game.isGameStarted = true;
  game.isCutsceneRunning = true;
  game.StartGame();
  game.EquipGun();
  game.EquipMagnet();
  game.shieldTimer = 1 << 30;
  game.gunTimer = game.magnetTimer = 1 << 30;
  // Starts away from the finish; keepBusy() returns the score to this same point.
  game.score = game.stageStartScore + 30;
  game.AddSharkUnit(1);
  game.AddBarrierShark3(2);
  game.AddBarrierJellyFish(3);
  game.GenerateEnemy();
  game.GenerateCoin();
  for (int i = 0; i < 10; ++i) game.GenerateShell();
  game.GenerateMagnetSampleItem();
  game.GenerateGunSampleItem();
  game.GenerateShieldSampleItem();
}

void Session::addCrowd(SceneGame& game, int count) {
  for (int i = 0; i < count; ++i) {
    engine::Sprite* s = engine::Sprite::create("image/coinmark.png");
    // Rows of 64 sprites, 16 apart, span the 1024 design width: sprite 65 lands at (16, 24).
    s->setPosition(float(i % 64) * 16, float(i / 64) * 24);
    game.addChild(s, 0);
  }
}

void Session::tick() {
  engine::Director::getInstance()->tick();
}

// Tests the same two conditions as keepBusy() without changing the game; keep both in step.
bool Session::needsKeepBusy(const SceneGame& game) {
  return game.score > game.stageTargetScore - 10 || game.getChildByTag(kTagShopNpc);
}

bool Session::keepBusy(SceneGame& game) {
  bool changed = false;
  if (game.score > game.stageTargetScore - 10) {
    game.score = game.stageStartScore + 30;
    changed = true;
  }
  if (game.getChildByTag(kTagShopNpc)) {
    game.removeChildByTag(kTagShopNpc);
    changed = true;
  }
  return changed;
}

}  // namespace tl::bench
