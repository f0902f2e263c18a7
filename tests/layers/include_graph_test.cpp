// Includes point one way: programs, the session they share, the finger, scripted runs, the app,
// autoplay, the scenes, the shared HUD and effects, the host bridge, the player record, then the
// engine core.
#include "include_graph.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "tests/harness/scratch_dir.h"

namespace tl::test {
namespace {

namespace fs = std::filesystem;

std::string Joined(const std::vector<std::string>& lines) {
  std::string out;
  for (const std::string& line : lines) out += "  " + line + "\n";
  return out;
}

TEST(IncludeGraphTest, EveryIncludeOfTheSourcesPointsDown) {
  const IncludeScan scan = scanIncludes(TIDELARK_SOURCE_DIR, gameLayers());
  EXPECT_GT(scan.filesScanned, 100) << "the scan found too few sources to mean anything";
  EXPECT_TRUE(scan.violations.empty()) << "includes against the layer order:\n"
                                       << Joined(scan.violations);
}

// The checker itself, on a tree small enough to know every bad arrow in it.
class IncludeGraphFixtureTest : public ::testing::Test {
 protected:
  void Write(const std::string& path, const std::string& text) {
    fs::create_directories((fs::path(root_) / path).parent_path());
    std::ofstream(fs::path(root_) / path) << text;
  }
  ScratchDir scratch_;
  const std::string& root_ = scratch_.path();
};

TEST_F(IncludeGraphFixtureTest, ReportsUpwardSidewaysUnknownAndPlatformIncludes) {
  Write("src/scenes/game/scene.cpp",
        "#include \"scenes/game/scene.h\"\n#include \"host/bridge.h\"\n#include <vector>\n");
  Write("src/host/bridge.cpp",
        "#include \"host/bridge.h\"\n#include \"record/record.h\"\n"
        "  #  include \"scenes/game/scene.h\"\n");
  Write("src/shared/hud.h", "#include \"effects/particles.h\"\n");
  Write("src/record/record.cpp", "#include \"engine/core/log.h\"\n#include \"util/misc.h\"\n");
  Write("engine/core/log.cpp", "#include <SDL.h>\n#include <cstdio>\n#include \"record/x.h\"\n");
  Write("src/host/notes.txt", "#include \"scenes/game/scene.h\"\n");
  Write("src/desktop/main.cpp",
        "#include \"engine/backends/null/null.h\"\n#include \"app/app.h\"\n");
  Write("src/app/app.cpp", "#include \"engine/backends/null/null.h\"\n");
  Write("engine/backends/null/null.cpp",
        "#include \"engine/backends/null/null.h\"\n#include \"engine/core/log.h\"\n");

  const IncludeScan scan = scanIncludes(root_, gameLayers());
  EXPECT_EQ(scan.filesScanned, 8);
  const std::vector<std::string> expected = {
      "src/app/app.cpp:1 includes engine/backends/null/null.h: only programs include "
      "engine/backends",
      "src/shared/hud.h:1 includes effects/particles.h: src/shared and src/effects are side by "
      "side",
      "src/host/bridge.cpp:3 includes scenes/game/scene.h: src/host is below src/scenes/game",
      "src/record/record.cpp:2 includes util/misc.h: a folder of no layer",
      "engine/core/log.cpp:1 includes SDL.h: a platform header",
      "engine/core/log.cpp:3 includes record/x.h: engine/core is below src/record",
  };
  EXPECT_EQ(scan.violations, expected) << Joined(scan.violations);
}

// Scenes lead to each other in a loop (title, stage select, run, stage select, title); their
// folders rank in a line, so only the arrows down the line pass and the loop cannot close.
TEST_F(IncludeGraphFixtureTest, TheSceneFoldersStandInALineThatNoLoopPasses) {
  Write("src/scenes/title/title.cpp",
        "#include \"scenes/stage_select/select.h\"\n#include \"scenes/scene_navigation.h\"\n");
  Write("src/scenes/stage_select/select.cpp",
        "#include \"scenes/game/scene.h\"\n#include \"scenes/title/title.h\"\n");
  Write("src/scenes/game/scene.cpp",
        "#include \"scenes/scene_layer.h\"\n#include \"scenes/stage_select/select.h\"\n");
  Write("src/scenes/scene_layer.h",
        "#include \"scenes/game/scene.h\"\n#include \"shared/hud.h\"\n");
  Write("src/scenes/shop/shop.cpp", "#include \"record/record.h\"\n");

  const IncludeScan scan = scanIncludes(root_, gameLayers());
  EXPECT_EQ(scan.filesScanned, 4) << "the file in a folder of no layer is reported, not scanned";
  const std::vector<std::string> expected = {
      "src/scenes/stage_select/select.cpp:2 includes scenes/title/title.h: src/scenes/stage_select "
      "is below src/scenes/title",
      "src/scenes/game/scene.cpp:2 includes scenes/stage_select/select.h: src/scenes/game is below "
      "src/scenes/stage_select",
      "src/scenes/scene_layer.h:1 includes scenes/game/scene.h: src/scenes is below "
      "src/scenes/game",
      "src/scenes/shop/shop.cpp: in a folder of no layer",
  };
  EXPECT_EQ(scan.violations, expected) << Joined(scan.violations);
}

}  // namespace
}  // namespace tl::test
