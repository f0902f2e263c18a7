// A run scene on the headless harness with a fixed seed, a fresh record and a clean particle
// manager, plus helpers to place course objects by hand.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "harness.h"
#include "scenes/game/scene_game.h"

namespace tl::test {

constexpr long kTestSeed = 20240611;

class GameTest : public ::testing::Test {
 public:
  void SetUp() override;
  void TearDown() override;

  /// Runs a scene holding a new SceneGame for g_iStageNumber and returns the layer.
  SceneGame* Launch();
  /// Starts a run the way the first touch does, without the touch.
  void Begin();
  /// Engine frames.
  void Tick(int frames = 1) { harness->step(frames); }

  /// A sprite of the image added to the scene with the tag at z, its lower left corner at
  /// (left, bottom) at scale 1 and the given anchor.
  engine::Sprite* Place(const char* image, int tag, int z, float left, float bottom,
                        engine::Vec2 anchor = {0.5f, 0.5f});
  /// Children of the scene with the tag.
  int CountTag(int tag) const;
  /// Effects played since the last call, in order.
  std::vector<std::string> TakeEffects();
  /// Music operations ("playMusic", "pauseMusic"...) since the last call, in order.
  std::vector<std::string> TakeMusicOps();
  /// Log lines since the last call.
  std::vector<std::string> TakeLog() { return harness->takeLog(); }

  std::unique_ptr<tl::testing::Harness> harness;
  SceneGame* game = nullptr;
  std::vector<engine::AudioCall> audio_;

 private:
  void PullAudio();
};

}  // namespace tl::test
