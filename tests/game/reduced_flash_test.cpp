// Reduced flashing changes how the ink and the bursts look, never when they come and go.
#include <algorithm>
#include <vector>

#include "effects/particle_manager.h"
#include "engine/core/comfort_settings.h"
#include "engine/core/particle_system.h"
#include "game_fixture.h"

namespace tl::test {
namespace {

class ReducedFlashTest : public GameTest {
 protected:
  void TearDown() override {
    // The settings belong to the engine and not to the scene or the harness, so without this reset
    // reduced flashing would carry over into the tests that follow.
    engine::setComfortSettings(engine::ComfortSettings{});
    GameTest::TearDown();
  }
  void SetReducedFlash(bool on) {
    engine::ComfortSettings s;
    s.reducedFlash = on;
    engine::setComfortSettings(s);
  }
  // The ink's opacity after each frame from the octopus on, 0 once it is gone.
  std::vector<int> InkOpacityByFrame(int frames) {
    // Launches a whole run of its own, so a second call in one test needs a TearDown and a SetUp
    // in between.
    Launch();
    Begin();
    engine::Sprite* octopus = Place("image/octopus1.png", kTagOctopus, kZCollectibles, 0, 0);
    // One step to the right of the fish, so the first frame's step makes them meet and entry 0 is
    // the frame of the hit.
    octopus->setPosition(game->fishSprite->getPositionX() + game->scrollSpeed,
                         game->fishSprite->getPositionY());
    game->octopusSprite = octopus;
    std::vector<int> opacity;
    for (int i = 0; i < frames; ++i) {
      Tick();
      engine::Node* ink = game->getChildByTag(kTagBlackout);
      opacity.push_back(ink ? ink->getOpacity() : 0);
    }
    return opacity;
  }
};

TEST_F(ReducedFlashTest, TheInkDarkensGraduallyToTheSameEndAndLiftsOnTheSameFrame) {
  // Covers the 100 frames of the ink and two more in which it has to stay away.
  const int frames = 102;
  const std::vector<int> sudden = InkOpacityByFrame(frames);
  // Gives the second run a fresh harness and the same start values. SetReducedFlash has to come
  // after it, because TearDown resets the comfort settings.
  TearDown();
  SetUp();
  SetReducedFlash(true);
  const std::vector<int> gradual = InkOpacityByFrame(frames);

  ASSERT_EQ(sudden.size(), gradual.size());
  EXPECT_EQ(sudden[0], 255) << "without the option the ink is dark at once";
  EXPECT_LT(gradual[0], 32) << "with it, the first frame is only a shade";
  for (int i = 1; i < frames; ++i) {
    // A zero means that the ink is gone, and its removal must not count as lightening.
    if (gradual[i] != 0) {
      EXPECT_GE(gradual[i], gradual[i - 1]) << "frame " << i << " lightened";
    }
  }
  // If 255 never appears, find returns the end and fullAt becomes 102: the limit of 40 then fails
  // and the comparison loop has nothing to run over.
  const int fullAt = int(std::find(gradual.begin(), gradual.end(), 255) - gradual.begin());
  EXPECT_LE(fullAt, 40) << "full darkness long before the ink lifts";
  for (int i = fullAt; i < frames; ++i)
    EXPECT_EQ(gradual[i], sudden[i]) << "frame " << i << ": the same from full darkness on";
  // Entry i is frame i + 1, so entry 98 is the 99th frame and the last dark one.
  EXPECT_EQ(sudden[98], 255);
  EXPECT_EQ(sudden[99], 0) << "gone on the 100th frame";
}

TEST_F(ReducedFlashTest, BurstsAreDimmerAndSmaller) {
  Launch();
  ParticleManager* pm = ParticleManager::getInstance();
  const engine::Color4F color{0.2f, 0.4f, 1, 1};
  auto burst = [&] {
    // The id is read before the burst because showParticle uses it up; it is also the tag under
    // which the new node is found.
    const int id = pm->nextParticleId();
    pm->showParticle(game, nullptr, color, 1, 1, 100, 1, "image/particle2.png", true, 0, 0);
    return dynamic_cast<engine::ParticleSystem*>(game->getChildByTag(id));
  };
  engine::ParticleSystem* full = burst();
  SetReducedFlash(true);
  engine::ParticleSystem* soft = burst();
  ASSERT_NE(full, nullptr);
  ASSERT_NE(soft, nullptr);
  EXPECT_FLOAT_EQ(full->getStartColor().a, 1);
  EXPECT_LT(soft->getStartColor().a, 0.5f);
  EXPECT_LT(soft->getEndColor().a, 0.5f);
  EXPECT_EQ(soft->getStartColor().b, color.b) << "the same colour, only fainter";
  // Both bursts need time to emit before their counts can be compared. The check for more than
  // zero keeps an empty soft burst from passing as a smaller one.
  Tick(30);
  EXPECT_GT(soft->getParticleCount(), 0);
  EXPECT_LT(soft->getParticleCount(), full->getParticleCount());
}

}  // namespace
}  // namespace tl::test
