// Seed of the run world's random generator, drawn once each time a run scene is created.
#pragma once

#include <optional>

namespace tl {

/// A fixed seed for every run scene created from now on (--seed, tests); nullopt: the time.
void setRunSeedOverride(std::optional<long> seed);
std::optional<long> runSeedOverride();
/// Seeds srand48 with the override if set, else with the wall clock.
void seedRunRandom();

}  // namespace tl
