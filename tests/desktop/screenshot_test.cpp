// A screenshot that cannot be written whole is a failure, however the write goes wrong.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>
#include <unistd.h>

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
  int closes = 0;

  int openForWrite(const std::string& p) override {
    return fail == Fail::Open ? -1 : to().openForWrite(p);
  }
  bool write(int fd, const uint8_t* data, size_t size) override {
    return fail != Fail::Write && to().write(fd, data, size);
  }
  bool close(int fd) override {
    ++closes;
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
    setFileIO(&io_);
  }
  void TearDown() override {
    setFileIO(nullptr);
    backend_.reset();
    setLogToStderr(true);
  }
  test::ScratchDir scratch_;
  const std::string dir_ = scratch_.path();
  FailingWrites io_;
  std::unique_ptr<SdlRenderBackend> backend_;
};

TEST_F(ScreenshotWrite, AFailedOpenWriteOrCloseFailsTheScreenshot) {
  using Fail = FailingWrites::Fail;
  for (Fail fail : {Fail::Open, Fail::Write, Fail::Close}) {
    io_.fail = fail;
    EXPECT_FALSE(backend_->saveScreenshot(dir_ + "/shot.png")) << "failing call #" << int(fail);
  }
  EXPECT_EQ(io_.closes, 2) << "an opened file is closed even when its write failed";
}

TEST_F(ScreenshotWrite, AFullDiskFailsTheScreenshot) {
  if (access("/dev/full", W_OK) != 0) GTEST_SKIP() << "no /dev/full here";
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
