// In a window, [ ] and - = step the music and effects volumes by 10 within 0..100, and each
// change is kept in the settings file for the next start.
#include <SDL.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "desktop/options.h"
#include "engine/core/comfort_settings.h"
#include "engine/core/comfort_settings_file.h"
#include "engine/core/director.h"
#include "engine/core/log.h"
#include "tests/desktop/windowed_session.h"
#include "tests/harness/scratch_dir.h"

namespace tl::desktop {
using engine::loadSettingsFile;
using engine::saveSettingsFile;
using engine::settingsFilePath;

namespace {

// Drives a windowed session by queued key events, with its settings file in a scratch folder that
// outlives each window the test opens.
class VolumeKeys : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    engine::setLogToStderr(false);
    engine::Director::getInstance()->reset();
  }
  // The window goes before the director is reset. The comfort settings belong to the process, so
  // they are put back to their defaults for the next test.
  void TearDown() override {
    platform_.reset();
    engine::Director::getInstance()->reset();
    engine::setComfortSettings(engine::ComfortSettings{});
    engine::setLogToStderr(true);
  }
  // Mute and the save folder are set after the copy, so they win over whatever the caller passed.
  void open(const Options& extra = Options{}) {
    Options options = extra;
    options.mute = true;
    options.saveDir = dir_;
    platform_ = std::make_unique<WindowedSession>(options);
    std::string error;
    if (!platform_->open(&error)) GTEST_SKIP() << "no window with the dummy driver: " << error;
  }
  // Queues each press as a down and an up, then has the device play once, so the whole batch is
  // handled together.
  void press(SDL_Keycode code, int times = 1) {
    for (int i = 0; i < times; ++i) {
      SDL_Event e{};
      e.type = SDL_KEYDOWN;
      e.key.keysym.sym = code;
      SDL_PushEvent(&e);
      e.type = SDL_KEYUP;
      SDL_PushEvent(&e);
    }
    platform_->device.play(1);
  }
  test::ScratchDir scratch_;
  const std::string dir_ = scratch_.path();
  std::unique_ptr<WindowedSession> platform_;
};

TEST_F(VolumeKeys, StepWithinRangeAndAreKeptForTheNextStart) {
  open();
  if (!platform_) return;
  EXPECT_EQ(engine::comfortSettings(), engine::ComfortSettings{});
  press(SDLK_RIGHTBRACKET);  // already at the top
  EXPECT_EQ(engine::comfortSettings().musicVolume, 100);
  EXPECT_EQ(access(settingsFilePath(dir_).c_str(), F_OK), -1) << "nothing changed, nothing written";
  // Music goes from 100 to 70. Effects reach 0 after ten presses, the last two stay there, and one
  // step up gives 10; without the lower bound it would end at -10.
  press(SDLK_LEFTBRACKET, 3);
  press(SDLK_MINUS, 12);
  press(SDLK_EQUALS);
  EXPECT_EQ(engine::comfortSettings().musicVolume, 70);
  EXPECT_EQ(engine::comfortSettings().effectsVolume, 10);
  EXPECT_EQ(loadSettingsFile(dir_), engine::comfortSettings());

  // The first window closes before the second opens, and the settings in memory go back to
  // defaults, so the 70 and 10 below can only come from the file.
  platform_.reset();
  engine::setComfortSettings(engine::ComfortSettings{});
  open();
  EXPECT_EQ(engine::comfortSettings().musicVolume, 70) << "read back at start";
  EXPECT_EQ(engine::comfortSettings().effectsVolume, 10);
}

// Music comes from the file, while effects and reduced flash come from the options; the file must
// still hold just what was saved.
TEST_F(VolumeKeys, OptionsOverTheFileHoldForTheSessionOnly) {
  engine::ComfortSettings saved;
  saved.musicVolume = 40;
  ASSERT_TRUE(saveSettingsFile(dir_, saved));
  Options options;
  options.effectsVolume = 30;
  options.reducedFlash = true;
  open(options);
  if (!platform_) return;
  EXPECT_EQ(engine::comfortSettings().musicVolume, 40);
  EXPECT_EQ(engine::comfortSettings().effectsVolume, 30);
  EXPECT_TRUE(engine::comfortSettings().reducedFlash);
  EXPECT_EQ(loadSettingsFile(dir_), saved) << "an option alone writes nothing";
}

}  // namespace
}  // namespace tl::desktop
