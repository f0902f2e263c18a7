// Particle ids 1000..1050 and the expiry 3 to 4 seconds after a burst.
#include "effects/particle_manager.h"

#include "record/player_record.h"
#include "game_fixture.h"

namespace tl::test {
namespace {

using ParticleManagerTest = GameTest;

void Burst(SceneGame* g, engine::Node* at = nullptr) {
  ParticleManager::getInstance()->showParticle(g, at, {0, 0, 1, 1}, 0.2f, 0.5f, 100, 1,
                                               "image/particle2.png", true, 0, 0);
}

TEST_F(ParticleManagerTest, IdsCycleAndARecycledIdReplacesItsOldNode) {
  Launch();
  ParticleManager* pm = ParticleManager::getInstance();
  // Launch has already used ids for the scene's warm-up, so the manager is reset to begin again at
  // 1000.
  pm->resetForTests();
  // The 51 bursts take ids 1000 to 1050 and leave the next id at 1051, past the range. The wrap
  // happens when the following burst asks for an id: it gets 1000 and leaves 1001.
  for (int i = 0; i < 51; ++i) Burst(game);
  EXPECT_EQ(pm->nextParticleId(), 1051);
  engine::Node* first = game->getChildByTag(1000);
  ASSERT_NE(first, nullptr);
  Burst(game);
  EXPECT_EQ(pm->nextParticleId(), 1001);
  EXPECT_EQ(CountTag(1000), 1);
  EXPECT_NE(game->getChildByTag(1000), first);
  // After 52 bursts there are still 51 entries, because the recycled id takes over its old time
  // entry.
  EXPECT_EQ(pm->particleTimes().size(), 51u);

  g_fx = false;
  Burst(game);
  EXPECT_EQ(pm->nextParticleId(), 1001) << "no id used with particles off";
}

TEST_F(ParticleManagerTest, BurstGoesAtTheCollectionMoreThanThreeSecondsLater) {
  Launch();
  ParticleManager* pm = ParticleManager::getInstance();
  pm->resetForTests();
  // The burst is made at 5 on the manager's clock, so the collections at 8 and 9 see ages of 3 and
  // 4. A burst wrongly stamped 0 would look 8 seconds old at the first one and go too early.
  pm->addTimeTick(5);
  engine::Sprite* at = Place("image/coin_1.png", 77, 2, 0, 0);
  at->setPosition(300, 200);
  Burst(game, at);
  engine::Node* burst = game->getChildByTag(1000);
  ASSERT_NE(burst, nullptr);
  EXPECT_EQ(burst->getPosition(), engine::Vec2(300, 200));
  EXPECT_EQ(burst->getLocalZOrder(), 9);
  pm->addTimeTick(3);
  pm->garbageCollect(game);
  EXPECT_NE(game->getChildByTag(1000), nullptr) << "exactly 3 s: still there";
  pm->addTimeTick(1);
  pm->garbageCollect(game);
  EXPECT_EQ(game->getChildByTag(1000), nullptr);
  pm->garbageCollect(nullptr);  // no layer: nothing to remove, no crash
}

TEST_F(ParticleManagerTest, HalfAWidthLeftWhenNotOnPosition) {
  Launch();
  ParticleManager* pm = ParticleManager::getInstance();
  pm->resetForTests();
  engine::Sprite* at = Place("image/tree1.png", 77, 2, 0, 0);
  // The scale shows that the width on screen counts: an image 200 wide is 300 wide here, so the
  // burst lands at 600 - 150 = 450, not at 500.
  at->setScale(1.5f);
  at->setPosition(600, 0);
  pm->showParticle(game, at, {0, 0, 1, 1}, 0.3f, 0.6f, 100, 0.3f, "image/particle2.png", false, 0,
                   120);
  engine::Node* burst = game->getChildByTag(1000);
  ASSERT_NE(burst, nullptr);
  EXPECT_EQ(burst->getPosition(), engine::Vec2(600 - at->getBoundingBox().size.width / 2, 120));
}

}  // namespace
}  // namespace tl::test
