// A copy of the game that cannot save says so in its window's title, not only in the log.
#include <SDL.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "desktop/options.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/save_lock.h"
#include "record/player_record.h"
#include "tests/desktop/windowed_session.h"
#include "tests/harness/scratch_dir.h"

namespace tl::desktop {
namespace {

// The title after one frame in a window, with the save folder held by another copy or not.
std::string titleAfterOneFrame(bool heldElsewhere) {
  test::ScratchDir dir;
  engine::FolderLock other(dir.path(), "save.lock");
  if (heldElsewhere) other.acquire();
  PlayerStore().setDirectory(dir.path());
  engine::FolderLock ours(dir.path(), "save.lock");
  ours.acquire();
  engine::guardSaves(ours, {&PlayerStore()});

  engine::Director::getInstance()->reset();
  Options options;
  options.mute = true;
  auto platform = std::make_unique<WindowedSession>(options);
  std::string error;
  if (!platform->open(&error)) return "no window: " + error;
  engine::Director::getInstance()->runWithScene(engine::Scene::create());
  platform->device.play(1);
  std::string title = SDL_GetWindowTitle(platform->device.window());
  platform.reset();
  engine::Director::getInstance()->reset();
  return title;
}

TEST(NotSavingTitle, TheTitleSaysWhenAnotherCopyHoldsTheSave) {
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  engine::setAssetRoot(TIDELARK_ASSET_DIR);
  engine::setLogToStderr(false);
  const std::string blocked = titleAfterOneFrame(true);
  const std::string saving = titleAfterOneFrame(false);
  engine::setLogToStderr(true);
  if (blocked.rfind("no window", 0) == 0) GTEST_SKIP() << blocked;
  EXPECT_EQ(blocked, "Tidelark (not saving: another copy of the program is saving in this folder)");
  EXPECT_EQ(saving, "Tidelark");
}

}  // namespace
}  // namespace tl::desktop
