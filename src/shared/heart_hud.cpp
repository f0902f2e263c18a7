/*
 * Builds the heart display and works out restored hearts without a running timer. Each
 * CheckHeartCountRestore call compares the wall clock with g_heartRestoreTime and updates count,
 * time and bar together. The update methods skip nodes that are still null, so they may run before
 * MakeHeartIconModule; after it, UpdateHeartLabel must replace the placeholder text.
 */
#include "shared/heart_hud.h"

#include <algorithm>
#include <cstdint>
#include <string>

#include "engine/core/engine.h"
#include "record/player_record.h"

namespace tl {

namespace {

constexpr int kHeartZ = 19;
constexpr int kHeartBarBgZ = 18;
constexpr float kHeartIconOffsetX = -300;
constexpr float kHeartFontSize = 35;
const char* const kHeartFont = "Gurmukhi MN";

}  // namespace

void HeartHud::MakeHeartIconModule(engine::Node* scene) {
  const engine::Size win = engine::Director::getInstance()->getWinSize();

  heartIconSprite = engine::Sprite::create("image/heart.png");
  heartIconSprite->setAnchorPoint({0.5f, 1});
  heartIconSprite->setPosition(win.width / 2 + kHeartIconOffsetX, win.height);
  scene->addChild(heartIconSprite, kHeartZ);
  const engine::Size icon = heartIconSprite->getContentSize();

  heartLabel = engine::Label::createWithSystemFont("HEART", kHeartFont, kHeartFontSize);
  heartLabel->setColor(engine::Color3B::blue());
  heartLabel->setOutline(engine::kPlateOutlineWidth);
  heartLabel->setPlate();
  heartLabel->setAnchorPoint({0, 0.5f});
  heartLabel->setPosition(icon.width + 5, icon.height / 2);
  heartIconSprite->addChild(heartLabel, kHeartZ);

  heartRestoreBarBg = engine::Sprite::create("image/ui_heart_restore_bg.png");
  heartRestoreBarBg->setScale(1);
  heartRestoreBarBg->setAnchorPoint({0, 1});
  heartRestoreBarBg->setPosition(5, 0);
  heartIconSprite->addChild(heartRestoreBarBg, kHeartBarBgZ);

  // Shares anchor and position with its background and has the higher z, so the fill covers it.
  heartRestoreProgressBar = engine::ProgressTimer::create("image/ui_heart_restore_fg.png");
  heartRestoreProgressBar->setType(engine::ProgressTimer::Type::Bar);
  // The midpoint pins the fill to the left edge and the change rate lets only its width vary, so
  // the bar grows rightwards.
  heartRestoreProgressBar->setMidpoint({0, 0});
  heartRestoreProgressBar->setBarChangeRate({1, 0});
  heartRestoreProgressBar->setPercentage(0);
  heartRestoreProgressBar->setAnchorPoint({0, 1});
  heartRestoreProgressBar->setPosition(5, 0);
  heartIconSprite->addChild(heartRestoreProgressBar, kHeartZ);
}

void HeartHud::UpdateHeartLabel() {
  if (heartLabel) heartLabel->setString(std::to_string(g_heartCount));
}

void HeartHud::CheckHeartCountRestore() {
  const int64_t now = static_cast<int64_t>(engine::wallTime());
  // The record keeps the low 32 bits of the epoch seconds.
  const uint32_t nowStored = static_cast<uint32_t>(now);

  if (g_heartCount >= kHeartRestoreCap) {
    // Moving the time along while full means that the first heart spent starts a fresh 300 s wait
    // instead of claiming time already past. A count above the cap is left alone.
    g_heartRestoreTime = nowStored;
    if (heartRestoreProgressBar) heartRestoreProgressBar->setPercentage(0);
    return;
  }

  // Negative after the clock was set back: nothing comes back until it catches up.
  int64_t elapsed = now - static_cast<int64_t>(g_heartRestoreTime);
  if (elapsed >= kHeartRestoreSeconds) {
    // With 4 hearts and 620 s elapsed, 620 / 300 restores 2 and the count becomes 6.
    const int64_t restored = elapsed / kHeartRestoreSeconds;
    const int64_t remainder = elapsed % kHeartRestoreSeconds;
    // Summed in 64 bits and capped before narrowing, so a very long absence cannot overflow the
    // int.
    g_heartCount = static_cast<int>(
        std::min<int64_t>(static_cast<int64_t>(g_heartCount) + restored, kHeartRestoreCap));
    g_heartRestoreTime = nowStored;
    UpdateHeartLabel();
    elapsed = remainder;
  }

  // Here elapsed is below 300, so the bar stops at 99: 150 s give 50, 299 s give 99. A negative
  // elapsed is held at 0.
  const int64_t percent = std::max<int64_t>(0, elapsed * 100 / kHeartRestoreSeconds);
  if (heartRestoreProgressBar) heartRestoreProgressBar->setPercentage(static_cast<float>(percent));
}

}  // namespace tl
