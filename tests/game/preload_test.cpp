// What the run scene loads while it is built.
#include "record/player_record.h"
#include "effects/particle_manager.h"
#include "game_fixture.h"

namespace tl::test {
namespace {

using PreloadTest = GameTest;

// The parameter is the value given to g_fx, so the test body runs once with particles off and once
// with them on.
class ParticleWarmUpTest : public GameTest, public ::testing::WithParamInterface<bool> {};

TEST_P(ParticleWarmUpTest, UsesThreeIdsOnlyWithParticlesOn) {
  // Has to stand before Launch, since the warm-up runs while the scene is built, and it replaces
  // the true that SetUp wrote.
  g_fx = GetParam();
  Launch();
  // With particles on, ids 1000, 1001 and 1002 are used up and 1003 is next; off, the counter has
  // not moved.
  EXPECT_EQ(ParticleManager::getInstance()->nextParticleId(), GetParam() ? 1003 : 1000);
}

INSTANTIATE_TEST_SUITE_P(Fx, ParticleWarmUpTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return info.param ? std::string("On") : std::string("Off");
                         });

TEST_F(PreloadTest, EverySoundAndImageIsCachedAfterTheBuild) {
  Launch();
  engine::AudioEngine& audio = engine::AudioEngine::getInstance();
  EXPECT_TRUE(audio.isMusicPreloaded("sound/bgm_bubble.wav"));
  // The names are samples: a newly preloaded sound or image is not checked until it is added to
  // these lists.
  for (const char* effect : {"sound/big_blowfish.wav", "sound/coin.wav", "sound/thud.wav",
                             "sound/start.wav", "sound/getitem.wav"}) {
    EXPECT_TRUE(audio.isEffectPreloaded(effect)) << effect;
  }
  engine::TextureCache& cache = engine::TextureCache::getInstance();
  for (const char* image :
       {"image/blowfish1.png", "image/newrecord.png", "image/particle2.png",
        "image/particle_star.png", "image/itemshop_bg.png", "image/btn_coinshop_push.png"}) {
    EXPECT_TRUE(cache.contains(image)) << image;
  }
  // Read after the first build, so an unchanged count shows that the second one took its images
  // from the cache.
  const int reads = cache.fileReads();
  SceneGame* second = SceneGame::create();
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(cache.fileReads(), reads) << "a second build reads nothing new";
}

}  // namespace
}  // namespace tl::test
