// Wall-clock seam: the game reads seconds since the epoch through here, so tests and scripts can
// set it.
#pragma once

#include <ctime>

namespace tl::engine {

/// Seconds since the epoch: the system's time, or the value set by setWallTime / advanceWallTime.
std::time_t wallTime();
/// Freezes the wall clock at t (it then moves only through advanceWallTime).
void setWallTime(std::time_t t);
/// Moves a set clock by s seconds (fractions are kept and add up); sets it from the system time
/// first if unset.
void advanceWallTime(double s);
/// Returns to the system clock.
void useSystemWallTime();
bool isWallTimeSet();

}  // namespace tl::engine
