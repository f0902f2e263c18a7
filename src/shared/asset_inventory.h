// The game's own list of every asset file, with its role and, for images, its pixel size.
// Layouts, lanes and collision boxes rely on these sizes; the asset tests keep them equal to the
// rendered files and to assets/SIZES.md.
#pragma once

#include <string_view>
#include <vector>

namespace tl {

struct ImageAsset {
  const char* path;  // relative to the asset root, e.g. "image/fish1.png"
  const char* role;
  int width;
  int height;
};

struct SoundAsset {
  const char* path;  // e.g. "sound/coin.wav"
  const char* role;
};

/// Every image the game uses, in the order of the size table.
const std::vector<ImageAsset>& imageAssets();
/// Every sound the game uses.
const std::vector<SoundAsset>& soundAssets();
/// The image with this path, or null when the game has none.
const ImageAsset* findImageAsset(std::string_view path);
/// The sound with this path, or null when the game has none.
const SoundAsset* findSoundAsset(std::string_view path);

}  // namespace tl
