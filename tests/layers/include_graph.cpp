/*
 * Checks the include lines of a source tree against a ranked list of folders. scanIncludes walks
 * each layer's folder, asks owningLayer which layer a file belongs to and hands the file to
 * scanFile only on its owner's turn. scanFile reads it line by line, finds the layer of each
 * quoted include by the same folder matching and compares the two ranks. Findings collect in one
 * IncludeScan, in layer order and then path order, so the result can be compared with a fixed
 * list.
 */
#include "include_graph.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace tl::test {

namespace fs = std::filesystem;

namespace {

constexpr const char* kEngineCore = "engine/core";

// The deepest layer whose folder holds path (folders given as tree paths, or without "src/"
// when strip is set); a layer of its own files only holds no sub-folder.
const Layer* owningLayer(const std::string& path, const std::vector<Layer>& layers, bool strip) {
  const Layer* best = nullptr;
  size_t bestLength = 0;
  for (const Layer& layer : layers) {
    std::string folder = layer.folder;
    if (strip && folder.rfind("src/", 0) == 0) folder = folder.substr(4);
    // The added "/" keeps src/host from claiming a path like src/hosting/x.h. A shorter match than
    // the best so far is dropped, so src/scenes/game wins over src/scenes wherever each stands in
    // the list.
    if (path.rfind(folder + "/", 0) != 0 || folder.size() < bestLength) continue;
    // Looks for a further "/" after the folder's own: src/scenes/shop/shop.cpp has one after
    // "shop" and is refused, while src/scenes/scene_layer.h has none and is kept.
    if (layer.ownFilesOnly && path.find('/', folder.size() + 1) != std::string::npos) continue;
    best = &layer;
    bestLength = folder.size();
  }
  return best;
}

// The layer a quoted include names: "engine/core/x.h" is engine/core, "host/jni/x.h" src/host.
const Layer* targetLayer(const std::string& path, const std::vector<Layer>& layers) {
  return owningLayer(path, layers, true);
}

bool isPlatformHeader(const std::string& name) {
  // regex_match needs the whole name to fit, so the trailing .* lets SDL.h, SDL_image.h and
  // SDL2/SDL.h through to a match, while a name with SDL only further on does not.
  static const std::regex platform(R"((SDL2?/|SDL[_.]|jni\.h|emscripten).*)");
  return std::regex_match(name, platform);
}

void scanFile(const fs::path& file, const std::string& shown, const Layer& from,
              const std::vector<Layer>& layers, IncludeScan* scan) {
  // Group 1 is the opening bracket or quote, group 2 the name. The ^ anchor allows only blanks
  // before the #, so an include behind // is passed over.
  static const std::regex include(R"(^\s*#\s*include\s*([<"])([^>"]+)[>"])");
  std::ifstream in(file);
  std::string line;
  int number = 0;
  while (std::getline(in, line)) {
    ++number;
    std::smatch m;
    if (!std::regex_search(line, m, include)) continue;
    const std::string name = m[2];
    const std::string where = shown + ":" + std::to_string(number) + " includes " + name;
    const bool inCore = std::string(from.folder) == kEngineCore;
    if (m[1] == "<") {
      if (inCore && isPlatformHeader(name))
        scan->violations.push_back(where + ": a platform header");
      // Angle includes have no layer, so outside the core they are not judged at all.
      continue;
    }
    const Layer* to = targetLayer(name, layers);
    if (!to) {
      // The tests run from the most special to the plainest, and one line gives at most one
      // finding. The programs-only test must precede the rank tests: src/app (4) including
      // engine/backends (13) points down and would otherwise pass. The backends may still include
      // their own headers.
      scan->violations.push_back(where + ": a folder of no layer");
    } else if (to->programsOnly && from.rank > 0 && to != &from) {
      scan->violations.push_back(where + ": only programs include " + to->folder);
    } else if (to->rank < from.rank) {
      // Rank 0 is the top, so a smaller target rank means an upward arrow: src/host (11) including
      // src/scenes/game (8) is reported.
      scan->violations.push_back(where + ": " + from.folder + " is below " + to->folder);
    } else if (to->rank == from.rank && std::string(to->folder) != from.folder) {
      scan->violations.push_back(where + ": " + from.folder + " and " + to->folder +
                                 " are side by side");
    }
  }
  ++scan->filesScanned;
}

}  // namespace

// After the folder and rank come programsOnly and ownFilesOnly. The list order also sets the order
// of the findings.
const std::vector<Layer>& gameLayers() {
  // clang-format off
  static const std::vector<Layer> layers = {
      {"src/desktop", 0}, {"src/web", 0}, {"src/board", 0}, {"src/replay", 0},
      {"src/session", 1},
      {"src/input", 2},
      {"src/script", 3},
      {"src/app", 4},
      {"src/autoplay", 5},
      // The scenes in a line, in the order play leads through them; none names the next.
      {"src/scenes/title", 6},
      {"src/scenes/stage_select", 7},
      {"src/scenes/game", 8},
      {"src/scenes", 9, false, true},  // what every scene builds on, navigation among them
      {"src/shared", 10}, {"src/effects", 10},
      {"src/host", 11},
      {"src/record", 12},
      {"engine/backends", 13, true},
      {"engine/core", 14},
  };
  // clang-format on

  return layers;
}

IncludeScan scanIncludes(const std::string& root, const std::vector<Layer>& layers) {
  IncludeScan scan;
  // Kept apart and reported after the include findings; the set drops repeats when nested layer
  // folders lead to the same file twice.
  std::set<std::string> unowned;
  for (const Layer& layer : layers) {
    const fs::path dir = fs::path(root) / layer.folder;
    // A layer whose folder is absent is skipped, so a small tree can be scanned with the full
    // list.
    if (!fs::is_directory(dir)) continue;
    std::vector<fs::path> files;
    for (const auto& entry : fs::recursive_directory_iterator(dir)) {
      const std::string ext = entry.path().extension().string();
      if (entry.is_regular_file() && (ext == ".h" || ext == ".cpp")) files.push_back(entry.path());
    }
    // Directory iteration has no fixed order; sorting keeps the findings the same from run to run.
    std::sort(files.begin(), files.end());
    for (const fs::path& file : files) {
      const std::string shown = fs::relative(file, root).generic_string();
      // Walking src/scenes also meets the files of src/scenes/title. The owner test leaves those
      // to their own layer's turn, so each owned file is scanned and counted once.
      const Layer* owner = owningLayer(shown, layers, false);
      if (!owner)
        unowned.insert(shown);
      else if (owner == &layer)
        scanFile(file, shown, layer, layers, &scan);
    }
  }
  for (const std::string& shown : unowned)
    scan.violations.push_back(shown + ": in a folder of no layer");
  return scan;
}

}  // namespace tl::test
