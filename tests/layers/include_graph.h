// Scans the #include lines of a source tree and reports every arrow that points up the layer
// order, or sideways between two folders of the same rank.
#pragma once

#include <string>
#include <vector>

namespace tl::test {

/// A folder of the tree ("src/host", "engine/core") and its rank: 0 is the top.
struct Layer {
  const char* folder;
  int rank;
  bool programsOnly = false;  // only the top rank may include it (the backends)
  bool ownFilesOnly =
      false;  // its sub-folders are not its own (src/scenes: each scene ranks apart)
};

/// The game's layers, top to bottom.
const std::vector<Layer>& gameLayers();

struct IncludeScan {
  int filesScanned = 0;
  /// One line per bad arrow: "src/host/host_bridge.cpp:7 includes scenes/game/scene_game.h ...".
  std::vector<std::string> violations;
};

/// Scans the .h and .cpp files under each layer's folder of root; a file belongs to the deepest
/// layer that holds it. A quoted include names its target from the tree's top
/// ("host/host_bridge.h" is src/host, "engine/core/log.h" engine/core); an include of a folder of
/// no layer is reported, and so is a source in a sub-folder no layer owns (a new scene folder
/// must be given its rank). The engine core may include nothing of the game and no platform
/// header (SDL, JNI, emscripten); only programs pick a backend.
IncludeScan scanIncludes(const std::string& root, const std::vector<Layer>& layers);

}  // namespace tl::test
