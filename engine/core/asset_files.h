// Where an asset the game names lives among the shipped files. The game keeps the names it was
// written with ("sound/coin.wav"); the asset pipeline ships its sounds as Ogg Vorbis beside them.
#pragma once

#include <string>

namespace tl::engine {

/// The shipped file of a sound the game names: "sound/coin.wav" -> "sound/coin.ogg"; any other
/// name is its own file.
std::string shippedSoundPath(const std::string& path);

}  // namespace tl::engine
