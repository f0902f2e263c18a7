// A seeded session drawn twice gives the same frames: the draw-list hash of every frame, from the
// title through the menus into runs with particles, HUD bars and pressed buttons.
#include <gtest/gtest.h>

#include <cinttypes>
#include <cstdio>
#include <vector>

#include "app/game_app.h"
#include "autoplay/autoplay.h"
#include "harness.h"
#include "record/player_record.h"
#include "scenes/game/run_seed.h"
#include "scenes/game/scene_game.h"

namespace tl {
namespace {

constexpr long kSeed = 4242;
constexpr int kFrames = 60 * 90;

std::vector<uint64_t> replayHashes() {
  testing::Harness h([] { return new GameApp(); });
  ResetPlayerRecordToStaticStart();
  shellRowIndex = 0;
  shellRowY = 0;
  setRunSeedOverride(kSeed);
  EXPECT_TRUE(h.launch());
  g_fx = true;
  Autoplay autoplay;
  autoplay.setEnabled(true);
  std::vector<uint64_t> hashes;
  hashes.reserve(kFrames);
  for (int f = 0; f < kFrames; ++f) {
    autoplay.beforeTick();
    h.step();
    hashes.push_back(h.frameHash());
  }
  setRunSeedOverride(std::nullopt);
  return hashes;
}

TEST(ReplayHash, ASeededSessionDrawsTheSameFramesEveryTime) {
  const std::vector<uint64_t> first = replayHashes();
  const std::vector<uint64_t> second = replayHashes();
  ASSERT_EQ(first.size(), second.size());
  uint64_t all = 1469598103934665603ull;
  for (size_t f = 0; f < first.size(); ++f) {
    ASSERT_EQ(first[f], second[f]) << "frame " << f << " differs between two replays";
    all = (all ^ first[f]) * 1099511628211ull;
  }
  // Printed so a change that must not alter drawing can be checked against the one before it.
  std::printf("replay of seed %ld, %d frames: %016" PRIx64 "\n", kSeed, kFrames, all);
}

}  // namespace
}  // namespace tl
