/*
 * Brings new units onto the course from beyond the right edge: swimmers such as shrimp and
 * octopus, and obstacles such as sharks, trees and jellyfish. RunGenerators calls the Generate
 * methods again and again while a stage runs. Each looks first for a unit it spawned earlier and,
 * while there is one, does no more than retire it at the left edge, so a replacement comes on a
 * later call. The stage number decides which kinds may appear and how large the obstacles are;
 * random draws pick the kind and the height. Every new sprite is stored in its field and added
 * under the matching tag, the pair the later lookups use.
 */
#include "record/player_record.h"
#include "scenes/game/scene_game.h"
#include "scenes/game/world_nodes.h"

namespace tl {

using world::RandomBelow;

namespace {

constexpr float kUnitFrameSeconds = 0.35f;
constexpr float kUrchinFrameSeconds = 0.15f;
constexpr float kEscortScale = 0.5f;
constexpr float kEnlargeStep = 0.5f;

// Shark units and trees.
float ScaleA(int s) {
  // Upper bounds are inclusive: stage 12 still gives 1.2, stage 13 gives 1.3, and from stage 25 on
  // the scale stays at 1.5.
  if (s <= 12) return 1.2f;
  if (s <= 18) return 1.3f;
  if (s <= 24) return 1.4f;
  return 1.5f;
}

// Barrier sharks and jellyfish.
float ScaleB(int s) {
  if (s <= 6) return 0.7f;
  if (s <= 12) return 0.9f;
  if (s <= 18) return 1.1f;
  if (s <= 24) return 1.3f;
  return 1.5f;
}

engine::RepeatForever* Loop(std::vector<std::string> frames, float delay) {
  return engine::RepeatForever::create(engine::Animate::create(std::move(frames), delay));
}

}  // namespace

// Leaves the sprite field alone; update() runs ForgetRemovedNodes as the frame ends, which deals
// with pointers to removed nodes.
void SceneGame::RetireIfOffScreen(engine::Node* unit) {
  if (world::IsPastLeftEdge(unit)) removeChild(unit, true);
}

// Shrimp, blowfish and octopus share one place on the course: any of them still there blocks all
// three kinds. Retiring one also returns, so the next unit appears on the following call at the
// earliest.
void SceneGame::GenerateEnemy() {
  if (engine::Node* shrimp = world::Slot(this, shrimpSprite, kTagShrimp)) {
    RetireIfOffScreen(shrimp);
    return;
  }
  if (engine::Node* blowfish = world::Slot(this, blowfishSprite, kTagBlowfish)) {
    RetireIfOffScreen(blowfish);
    return;
  }
  if (engine::Node* octopus = world::Slot(this, octopusSprite, kTagOctopus)) {
    RetireIfOffScreen(octopus);
    return;
  }

  const int s = g_iStageNumber;
  // Under 40 is a shrimp, under 80 a blowfish, the rest an octopus. Stage 1 is fixed to shrimps
  // (35) and stage 3 to octopuses (99), stage 2 mixes shrimps and blowfish evenly, and later
  // stages get 40, 40 and 20 percent.
  long k = RandomBelow(100);
  if (s == 1) {
    k = 35;
  } else if (s == 2) {
    k = RandomBelow(80);
  } else if (s == 3) {
    k = 99;
  }

  const char* first;
  const char* second;
  int tag;
  // Points at the member that has to receive the sprite, so field and tag are chosen together and
  // cannot drift apart.
  engine::Sprite** field;
  if (k < 40) {
    first = "image/shrimp1.png", second = "image/shrimp2.png", tag = kTagShrimp;
    field = &shrimpSprite;
  } else if (k < 80) {
    first = "image/blowfish1.png", second = "image/blowfish2.png", tag = kTagBlowfish;
    field = &blowfishSprite;
  } else {
    first = "image/octopus1.png", second = "image/octopus2.png", tag = kTagOctopus;
    field = &octopusSprite;
  }

  engine::Sprite* unit = engine::Sprite::create(first);
  *field = unit;
  const engine::Size size = unit->getContentSize();
  // Five lanes, -2 to 2, one sprite height apart around the middle. With a height of 640 and a
  // sprite 60 high, the centres run from 200 to 440.
  const long lane = RandomBelow(5) - 2;
  unit->setPosition(winSize.width + size.width, winSize.height / 2 + size.height * lane);
  unit->setAnchorPoint({0.5f, 0.5f});
  addChild(unit, kZCollectibles, tag);
  unit->runAction(Loop({first, second}, kUnitFrameSeconds));
}

void SceneGame::GenerateBarrier() {
  if (engine::Node* shark = world::Slot(this, sharkSprite, kTagShark)) {
    RetireIfOffScreen(shark);
    return;
  }
  if (engine::Node* escort = world::Slot(this, sharkCompanionSprite, kTagSharkCompanion)) {
    RetireIfOffScreen(escort);
    return;
  }
  if (engine::Node* tree = world::Slot(this, treeSprite, kTagTree)) {
    RetireIfOffScreen(tree);
    return;
  }

  // 0 to 3 are the heights AddSharkUnit understands and 4 means a tree. Up to stage 3 only trees
  // come; from stage 4 four draws in five give a shark unit.
  long p = RandomBelow(5);
  if (g_iStageNumber <= 3) p = 4;
  if (p < 4) {
    AddSharkUnit(static_cast<int>(p));
  } else {
    AddTreeUnit();
  }
}

void SceneGame::AddSharkUnit(int position) {
  const int s = g_iStageNumber;
  // A draw whose stage is not reached yet falls through to the sea urchin. Stages 4 and 5
  // therefore give urchins only, stages 6 to 9 a shark one time in three, and from stage 10 each
  // kind has a third.
  const long q = RandomBelow(3);
  std::vector<std::string> frames;
  float delay = kUnitFrameSeconds;
  if (q == 0 && s >= 6) {
    frames = {"image/shark1.png", "image/shark2.png"};
  } else if (q == 1 && s >= 10) {
    frames = {"image/deepfish1.png", "image/deepfish2.png"};
  } else {
    frames = {"image/seaurchin1.png", "image/seaurchin2.png", "image/seaurchin3.png",
              "image/seaurchin4.png"};
    delay = kUrchinFrameSeconds;
  }

  engine::Sprite* unit = engine::Sprite::create(frames.front());
  sharkSprite = unit;
  unit->setAnchorPoint({0.5f, 0.5f});
  unit->runAction(Loop(frames, delay));

  const float W = winSize.width;
  const float H = winSize.height;
  const engine::Size size = unit->getContentSize();
  float y;
  switch (position) {
    case 0:
      // Before scaling, this puts the upper edge 15 above the top of the screen. The other rows
      // ignore the sprite's size: with H at 640 they lie at about 427, 320 and 213.
      y = H - size.height / 2 + 15;
      break;
    case 1:
      y = (H + H) / 3;
      break;
    case 2:
      y = H / 2;
      break;
    default:
      y = H / 3;
      break;
  }
  unit->setPosition(W + size.width, y);
  unit->setTag(kTagShark);
  unit->setScale(ScaleA(s));

  // The first roll has 3 chances in 100 of enlarging the unit, for instance from 1.3 to 1.8 at
  // stage 18. Below stage 18 a winning roll changes nothing, yet still rules out the escort, which
  // needs the second roll and stage 12.
  if (RandomBelow(100) < 3) {
    if (s >= 18) unit->setScale(unit->getScale() + kEnlargeStep);
  } else if (RandomBelow(100) < 4 && s >= 12) {
    engine::Sprite* escort = engine::Sprite::create("image/shark1.png");
    sharkCompanionSprite = escort;
    escort->setAnchorPoint({0.5f, 0.5f});
    escort->setPosition(unit->getPositionX() + 30, unit->getPositionY() - 60);
    escort->setScale(kEscortScale);
    addChild(escort, kZEscorts, kTagSharkCompanion);
    escort->runAction(Loop({"image/shark1.png", "image/shark2.png"}, kUnitFrameSeconds));
  }

  addChild(unit, kZBarriers, kTagShark);
}

void SceneGame::AddTreeUnit() {
  engine::Sprite* tree = engine::Sprite::create("image/tree1.png");
  treeSprite = tree;
  tree->setPosition(winSize.width + tree->getContentSize().width, 0);
  // Anchored at its foot on y 0, so a larger scale makes the tree taller without lifting it off
  // the floor.
  tree->setAnchorPoint({0.5f, 0});
  tree->setScale(ScaleA(g_iStageNumber));
  addChild(tree, kZBarriers, kTagTree);
  tree->runAction(Loop({"image/tree1.png", "image/tree2.png"}, kUnitFrameSeconds));
}

void SceneGame::GenerateBarrier3() {
  const int s = g_iStageNumber;
  // Two thresholds: barrier sharks from stage 15, jellyfish as well from stage 20.
  if (s < 15) return;
  engine::Node* shark = world::Slot(this, barrierSharkSprite, kTagBarrierShark);
  if (shark != nullptr) {
    RetireIfOffScreen(shark);
    return;
  }
  AddBarrierShark3(static_cast<int>(RandomBelow(4)));
  if (s < 20) return;
  // A jellyfish comes only with a new barrier shark, and an old one is examined only then.
  if (engine::Node* jelly = world::Slot(this, jellyfishSprite, kTagJellyfish)) {
    RetireIfOffScreen(jelly);
  } else {
    AddBarrierJellyFish(static_cast<int>(RandomBelow(4)));
  }
}

void SceneGame::AddBarrierShark3(int position) {
  engine::Sprite* shark = engine::Sprite::create("image/shark1.png");
  barrierSharkSprite = shark;
  shark->setAnchorPoint({0.5f, 0.5f});
  const float H = winSize.height;
  const engine::Size size = shark->getContentSize();
  float y;
  switch (position) {
    case 0:
      // The rows follow AddSharkUnit but sit 50 lower, and the top one 65 lower, since it has -50
      // here in place of +15.
      y = H - size.height / 2 - 50;
      break;
    case 1:
      y = (H + H) / 3 - 50;
      break;
    case 2:
      y = H / 2 - 50;
      break;
    default:
      y = H / 3 - 50;
      break;
  }
  shark->setPosition(winSize.width + size.width, y);
  shark->setScale(ScaleB(g_iStageNumber));
  addChild(shark, kZBarriers, kTagBarrierShark);
  shark->runAction(Loop({"image/shark1.png", "image/shark2.png"}, kUnitFrameSeconds));
}

void SceneGame::AddBarrierJellyFish(int position) {
  engine::Sprite* jelly = engine::Sprite::create("image/jellyfish.png");
  jellyfishSprite = jelly;
  jelly->setAnchorPoint({0.5f, 0.5f});
  const float x = winSize.width + jelly->getContentSize().width;
  // Half the draws hang the jellyfish from the top edge, where the top anchor makes it scale
  // downwards; the other half centre it at height 100.
  if (position == 0 || position == 1) {
    jelly->setPosition(x, winSize.height);
    jelly->setAnchorPoint({0.5f, 1});
  } else {
    jelly->setPosition(x, 100);
  }
  jelly->setScale(ScaleB(g_iStageNumber));
  addChild(jelly, kZEscorts, kTagJellyfish);
}

}  // namespace tl
