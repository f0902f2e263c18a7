// Node tags and drawing layers of the run scene.
#pragma once

namespace tl {

// World::Slot and removeChildByTag find nodes by these values, so two kinds of node sharing a tag
// could be mistaken for each other. The shell range holds exactly one row, 10 + 9 = 19, and the
// coin follows at 20: a row of eleven shells would run into the coin's tag.
enum SceneGameTag : int {
  kTagShellFirst = 10,  // shells of a row: 10 + index, up to 19
  kTagShellLast = 19,
  kTagCoin = 20,
  kTagBackground = 21,
  kTagBlackout = 22,
  kTagShopNpc = 23,
  kTagItemShopBg = 24,
  kTagCoinShopBg = 25,
  kTagShark = 26,
  kTagTree = 27,
  kTagBarrierShark = 28,
  kTagSharkCompanion = 29,
  kTagJellyfish = 30,
  kTagShrimp = 31,
  kTagBlowfish = 32,
  kTagOctopus = 33,
  kTagBullet = 34,
  kTagEquipMagnet = 36,
  kTagMagnetEffect = 37,
  kTagEquipGun = 38,
  kTagEquipShield = 39,
  kTagPauseMenu = 40,
  kTagHomeMenu = 41,
  kTagMiddleMenu = 42,
  kTagRightMenu = 43,
  kTagMagnetItem = 44,
  kTagGunItem = 45,
  kTagShieldItem = 46,
  kTagStartLine = 48,
  kTagEndLine = 49,
  kTagPauseMark = 50,
  kTagLevelUp = 51,
  kTagTouchGuide = 53,
  kTagBlowfishEffect = 56,
  kTagShrimpEffect = 57,
  kTagFirstGift = 58,
  kTagFirstGiftGlow = 59,
  kTagEnding = 60,
  kTagCutsceneShark = 61,
  kTagParticleFirst = 1000,  // particle bursts: tag = particle id, up to 1050
  kTagParticleLast = 1050,
};

// Given to addChild as the argument before the tag. Both enums are unscoped and turn into int
// silently, so mind the order.
enum SceneGameZ : int {
  kZBackground = 0,
  kZLines = 1,
  kZCollectibles = 2,
  kZBarriers = 3,
  kZEscorts = 4,
  kZPickups = 5,
  kZFish = 6,
  kZEquipMagnet = 7,
  kZEquipGun = 8,
  kZFishBubble = 9,
  kZBlackout = 14,
  kZCutscene = 15,
  kZItemShop = 16,
  kZItemShopPanel = 17,
  kZHud = 18,
  kZHudTop = 19,
};

}  // namespace tl
