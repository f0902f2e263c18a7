/*
 * Checks how comfort settings are saved to and loaded from a file in a folder, on a scratch folder
 * of each test's own. Settings go out through saveSettingsFile and are compared whole after
 * loadSettingsFile. Damaged files are written directly, past the saving code, and a full disk is
 * played by swapping the process-wide file calls. The log is emptied just before the call under
 * test, so the single line expected can only come from that call.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/comfort_settings_file.h"
#include "engine/core/file_io.h"
#include "tests/harness/log_capture.h"
#include "tests/harness/scratch_dir.h"

namespace tl::desktop {
using engine::loadSettingsFile;
using engine::saveSettingsFile;
using engine::settingsFilePath;

namespace {

// The system's file calls, except that every write fails, as on a full disk.
class FullDisk final : public engine::ForwardingFileIO {
 public:
  bool write(int, const uint8_t*, size_t) override { return false; }
};

class SettingsFileTest : public ::testing::Test {
 protected:
  void writeRaw(const std::string& text) { std::ofstream(settingsFilePath(dir_)) << text; }
  test::ScratchDir scratch_;
  // Built from scratch_, so it must stay declared after it.
  const std::string dir_ = scratch_.path();
  test::LogCapture log_;
};

TEST_F(SettingsFileTest, WhatIsSavedIsReadBackAndSitsBesideTheSave) {
  engine::ComfortSettings s;
  s.musicVolume = 20;
  s.effectsVolume = 70;
  s.reducedFlash = true;
  // The folder "new" does not exist yet, so saving has to create it.
  ASSERT_TRUE(saveSettingsFile(dir_ + "/new", s));
  EXPECT_EQ(settingsFilePath(dir_ + "/new"), dir_ + "/new/settings.ini");
  EXPECT_EQ(loadSettingsFile(dir_ + "/new"), s);
  EXPECT_EQ(access((dir_ + "/new/settings.ini.tmp").c_str(), F_OK), -1) << "no temp left behind";
}

TEST_F(SettingsFileTest, AMissingOrDamagedFileGivesDefaultsWithOneLine) {
  struct Case {
    const char* name;
    bool write;
    std::string text;
  };
  const std::vector<Case> cases = {
      {"missing", false, ""},
      {"out of range", true, "music_volume=300\n"},
      {"garbage", true, "\x01\x02\x03\n"},
      {"too large", true, std::string(10000, '#')},
  };
  for (const Case& c : cases) {
    // Removes the last case's file, without which a case that writes nothing would read that one.
    std::remove(settingsFilePath(dir_).c_str());
    if (c.write) writeRaw(c.text);
    log_.take();
    EXPECT_EQ(loadSettingsFile(dir_), engine::ComfortSettings{}) << c.name;
    std::vector<std::string> lines = log_.take();
    ASSERT_EQ(lines.size(), 1u) << c.name;
    EXPECT_NE(lines[0].find("settings.ini"), std::string::npos) << lines[0];
  }
}

TEST_F(SettingsFileTest, AFailedWriteKeepsTheOldFileAndSaysSo) {
  engine::ComfortSettings old;
  old.musicVolume = 40;
  ASSERT_TRUE(saveSettingsFile(dir_, old));
  engine::ComfortSettings next;
  next.musicVolume = 90;
  log_.take();
  FullDisk full;
  engine::setFileIO(&full);
  EXPECT_FALSE(saveSettingsFile(dir_, next));
  // The replacement is a local object, so the engine must let go of it before the test returns.
  engine::setFileIO(nullptr);
  EXPECT_EQ(log_.take().size(), 1u);
  EXPECT_EQ(loadSettingsFile(dir_), old);
}

}  // namespace
}  // namespace tl::desktop
