/*
 * Turns a sound name into its shipped path by swapping the ending.
 */
#include "engine/core/asset_files.h"

namespace tl::engine {

std::string shippedSoundPath(const std::string& path) {
  static const std::string kNamed = ".wav", kShipped = ".ogg";
  // A bare ".wav" is returned as is.
  if (path.size() <= kNamed.size() ||
      path.compare(path.size() - kNamed.size(), kNamed.size(), kNamed) != 0)
    return path;
  return path.substr(0, path.size() - kNamed.size()) + kShipped;
}

}  // namespace tl::engine
