/*
 * Places the coin and the shell rows just beyond the right edge and removes those that
 * MoveEnemyLeft has carried past the left one. There is one coin at a time, while a row of ten
 * shells grows by at most one shell per call. shellRowIndex and shellRowY carry the row from call
 * to call, and after the tenth shell the same index counts the pause before the next row.
 */
#include <algorithm>

#include "scenes/game/scene_game.h"
#include "scenes/game/world_nodes.h"

namespace tl {

// Both live at namespace scope, so they keep their values when a SceneGame is destroyed.
int shellRowIndex = 0;
float shellRowY = 0;

namespace {

constexpr int kShellsPerRow = 10;
constexpr float kShellGap = 15;
constexpr int kRowGapDistance = 2000;

}  // namespace

void SceneGame::GenerateCoin() {
  if (engine::Node* coin = world::Slot(this, coinSprite, kTagCoin)) {
    if (world::IsPastLeftEdge(coin)) removeChild(coin, true);
    // Also returns after a removal, so a new coin comes on a later call at the earliest.
    return;
  }
  engine::Sprite* coin = engine::Sprite::create("image/coin_1.png");
  coinSprite = coin;
  const engine::Size size = coin->getContentSize();
  // Gives -2 to 2, five lanes one coin height apart around the middle.
  const long lane = world::RandomBelow(5) - 2;
  coin->setPosition(winSize.width + size.width, winSize.height / 2 + size.height * lane);
  coin->setAnchorPoint({0.5f, 0.5f});
  addChild(coin, kZCollectibles, kTagCoin);
  coin->runAction(engine::RepeatForever::create(engine::Animate::create(
      {"image/coin_1.png", "image/coin_2.png", "image/coin_3.png", "image/coin_4.png"}, 0.2f)));
}

void SceneGame::GenerateShell() {
  if (shellRowIndex == 0) {
    shellRowY = winSize.height / 2 + (world::RandomBelow(5) * 50 - 100);
  }

  if (shellRowIndex >= kShellsPerRow) {
    // The gap between rows is a distance, so it lasts fewer calls at a higher speed.
    ++shellRowIndex;
    // At speed 5 the limit is 400, so the index runs from 10 to 400 in 390 calls; at 18 it is 111,
    // or 101 calls. The max keeps a speed of 0 from dividing by zero.
    if (shellRowIndex >= kRowGapDistance / std::max(1, scrollSpeed)) shellRowIndex = 0;
    return;
  }

  for (int i = 0; i < kShellsPerRow; ++i) {
    engine::Node* shell = world::Slot(this, shellSprites[i], kTagShellFirst + i);
    if (shell != nullptr && world::IsPastLeftEdge(shell)) removeChild(shell, true);
  }

  float x;
  engine::Sprite* shell = nullptr;
  if (shellRowIndex == 0) {
    shell = engine::Sprite::create("image/shell.png");
    x = winSize.width + shell->getContentSize().width;
  } else {
    engine::Node* previous =
        world::Slot(this, shellSprites[shellRowIndex - 1], kTagShellFirst + shellRowIndex - 1);
    // Each shell is placed relative to the one before it, so when that one is gone the row is cut
    // short and the next call starts a new row at a new height.
    if (previous == nullptr) {
      shellRowIndex = 0;
      return;
    }
    shell = engine::Sprite::create("image/shell.png");
    x = previous->getPositionX() + shell->getContentSize().width + kShellGap;
  }
  shellSprites[shellRowIndex] = shell;
  shell->setPosition(x, shellRowY);
  shell->setAnchorPoint({0.5f, 0.5f});
  addChild(shell, kZCollectibles, kTagShellFirst + shellRowIndex);
  ++shellRowIndex;
}

}  // namespace tl
