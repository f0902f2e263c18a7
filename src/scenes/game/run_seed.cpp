/*
 * Holds an optional seed for the whole process and feeds it, or else the current time, to srand48;
 * a fixed seed repeats the same draws.
 */
#include "scenes/game/run_seed.h"

#include <cstdlib>

#include "engine/core/clock.h"

namespace tl {

namespace {
std::optional<long> g_seedOverride;
}

void setRunSeedOverride(std::optional<long> seed) {
  g_seedOverride = seed;
}

std::optional<long> runSeedOverride() {
  return g_seedOverride;
}

void seedRunRandom() {
  srand48(g_seedOverride ? *g_seedOverride : static_cast<long>(engine::wallTime()));
}

}  // namespace tl
