// A screenshot that cannot be written whole is a failure, however the write goes wrong.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "engine/backends/sdl2/sdl_render_backend.h"
#include "engine/core/draw_list.h"
#include "engine/core/file_io.h"
#include "engine/core/log.h"
#include "tests/harness/scratch_dir.h"

namespace tl::engine {
namespace {

// The system's files, with one kind of call made to fail.
class FailingWrites : public ForwardingFileIO {
 public:
  enum class Fail { Nothing, Open, Write, Close };
  Fail fail = Fail::Nothing;
  // Counts close calls as they arrive, before the result is known, so a close that is made to fail
  // is counted too.
  int closes = 0;

  int openForWrite(const std::string& p) override {
    // Both ways of opening fail in Open mode, so the case holds whichever of the two the
    // screenshot uses.
    return fail == Fail::Open ? -1 : to().openForWrite(p);
  }
  int createExclusive(const std::string& p) override {
    return fail == Fail::Open ? -1 : to().createExclusive(p);
  }
  bool write(int fd, const uint8_t* data, size_t size) override {
    // In Write mode the call stops at the first operand and no byte reaches the file, but the
    // descriptor stays open for the caller to close.
    return fail != Fail::Write && to().write(fd, data, size);
  }
  bool close(int fd) override {
    ++closes;
    // The real close comes first in the condition, so the descriptor is released even when the
    // result is then turned into a failure.
    return to().close(fd) && fail != Fail::Close;
  }
};

class ScreenshotWrite : public ::testing::Test {
 protected:
  void SetUp() override {
    setLogToStderr(false);
    backend_ = SdlRenderBackend::createOffscreen();
    ASSERT_TRUE(backend_->isReady());
    backend_->render(DrawList{});
    // Installed last, so io_ sees the calls of the screenshot and none from setting up the
    // backend.
    setFileIO(&io_);
  }
  void TearDown() override {
    // The global pointer must let go of io_ before the fixture that owns it is destroyed.
    setFileIO(nullptr);
    backend_.reset();
    setLogToStderr(true);
  }
  test::ScratchDir scratch_;
  const std::string dir_ = scratch_.path();
  FailingWrites io_;
  std::unique_ptr<SdlRenderBackend> backend_;
};

std::string slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The picture that was there stays whole, and no partial one is left beside it.
TEST_F(ScreenshotWrite, AFailedOpenWriteOrCloseFailsTheScreenshot) {
  using Fail = FailingWrites::Fail;
  const std::string path = dir_ + "/shot.png";
  std::ofstream(path) << "the picture of before";
  for (Fail fail : {Fail::Open, Fail::Write, Fail::Close}) {
    io_.fail = fail;
    EXPECT_FALSE(backend_->saveScreenshot(path)) << "failing call #" << int(fail);
    EXPECT_EQ(slurp(path), "the picture of before") << "failing call #" << int(fail);
    size_t files = 0;
    // Each entry that exists adds one, so a total of 1 is shot.png alone.
    for (const auto& e : std::filesystem::directory_iterator(dir_)) files += e.exists();
    EXPECT_EQ(files, 1u) << "failing call #" << int(fail) << ": a temp file was left";
  }
  // The failed open gave no descriptor to close, while the Write and Close cases closed one each:
  // 0 + 1 + 1 = 2.
  EXPECT_EQ(io_.closes, 2) << "an opened file is closed even when its write failed";
}

TEST_F(ScreenshotWrite, AFullDiskFailsTheScreenshot) {
  if (access("/dev/full", W_OK) != 0) GTEST_SKIP() << "no /dev/full here";
  // The device opens normally and refuses the data with a no-space error. io_ forwards here, so
  // the failure comes from the system itself.
  EXPECT_FALSE(backend_->saveScreenshot("/dev/full"));
}

TEST_F(ScreenshotWrite, AWrittenScreenshotIsAWholePicture) {
  const std::string path = dir_ + "/shot.png";
  ASSERT_TRUE(backend_->saveScreenshot(path));
  SDL_Surface* shot = IMG_Load(path.c_str());
  ASSERT_NE(shot, nullptr) << IMG_GetError();
  EXPECT_EQ(shot->w, 1024);
  EXPECT_EQ(shot->h, 640);
  SDL_FreeSurface(shot);
}

}  // namespace
}  // namespace tl::engine
