// A copy of the game that cannot save says so in its window's title, not only in the log: when
// another copy holds the folder, and while its saves fail (a full disk), until one works again.
#include <SDL.h>
#include <errno.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "desktop/options.h"
#include "engine/core/engine.h"
#include "engine/core/file_io.h"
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
  // This second lock object on the same folder and file name plays the other copy of the game. It
  // has to be acquired before ours, so that in the held case our own acquire() comes too late.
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
  // Where no window can be opened, this text comes back in place of a title; the test knows it by
  // its first words and skips instead of failing.
  if (!platform->open(&error)) return "no window: " + error;
  engine::Director::getInstance()->runWithScene(engine::Scene::create());
  platform->device.play(1);
  // SDL owns the returned text, so it is copied into a string while the session and its window
  // still exist, before platform.reset().
  std::string title = SDL_GetWindowTitle(platform->device.window());
  platform.reset();
  engine::Director::getInstance()->reset();
  return title;
}

// The held case runs first, so the plain title expected from the second session also shows that
// the message does not carry over within one process.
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

// A disk that is full while full is set.
class FullDisk : public engine::ForwardingFileIO {
 public:
  bool full = false;
  // While full is set, nothing reaches the real file: the call fails with ENOSPC in errno, the
  // reason the title is expected to give as "disk full".
  bool write(int fd, const uint8_t* data, size_t size) override {
    if (!full) return to().write(fd, data, size);
    errno = ENOSPC;
    return false;
  }
};

TEST(NotSavingTitle, TheTitleSaysWhileSavesFailAndClearsWhenOneWorks) {
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  engine::setAssetRoot(TIDELARK_ASSET_DIR);
  engine::setLogToStderr(false);
  test::ScratchDir dir;
  FullDisk disk;
  engine::setFileIO(&disk);
  PlayerStore().setDirectory(dir.path());
  engine::Director::getInstance()->reset();
  Options options;
  options.mute = true;
  std::vector<std::string> titles;
  {
    auto platform = std::make_unique<WindowedSession>(options);
    std::string error;
    if (platform->open(&error)) {
      engine::Director::getInstance()->runWithScene(engine::Scene::create());
      // Each call saves a different coin count with the disk in the wanted state. flush() comes
      // before the frame, so that the title is read one frame after the save has worked or failed.
      auto saveAndLook = [&](bool full, int coins) {
        disk.full = full;
        PlayerStore().setIntegerForKey("COIN", coins);
        PlayerStore().flush();
        platform->device.play(1);
        titles.push_back(SDL_GetWindowTitle(platform->device.window()));
      };
      saveAndLook(false, 1);
      saveAndLook(true, 2);
      // A second failure in a row must leave the message as it is, neither cleared nor added to.
      saveAndLook(true, 3);
      saveAndLook(false, 4);
    } else {
      titles.push_back("no window: " + error);
    }
  }
  engine::Director::getInstance()->reset();
  // disk is local to this test, so file access must stop going through it before the function
  // ends, and the skip below can end it early.
  engine::setFileIO(nullptr);
  engine::setLogToStderr(true);
  if (titles[0].rfind("no window", 0) == 0) GTEST_SKIP() << titles[0];
  const std::vector<std::string> expected = {"Tidelark", "Tidelark (cannot save: disk full)",
                                             "Tidelark (cannot save: disk full)", "Tidelark"};
  EXPECT_EQ(titles, expected);
  // Coins 2 and 3 met the full disk and 4 did not. Reloading first makes this a check of what was
  // stored, not only of the value last set.
  PlayerStore().reload();
  EXPECT_EQ(PlayerStore().getIntegerForKey("COIN", 0), 4) << "the game went on and saved";
}

}  // namespace
}  // namespace tl::desktop
