// The SDL audio backend on the dummy driver, over a scratch asset folder the suite fills first,
// with the log captured: the fixture of the suites that play files of their own.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/backends/sdl2/sdl_audio_backend.h"
#include "engine/core/file_io.h"
#include "tests/harness/log_capture.h"
#include "tests/harness/scratch_dir.h"

namespace tl::test {

class SdlAudioFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    writeFiles();
    if (HasFatalFailure()) return;
    engine::setAssetRoot(dir_);
    audio_ = std::make_unique<engine::SdlAudioBackend>();
    if (!audio_->hasDevice()) GTEST_SKIP() << "no dummy audio driver in this SDL build";
    log_.emplace();
  }
  void TearDown() override {
    log_.reset();
    audio_.reset();
  }
  /// The suite's files, written into dir_ before the backend starts.
  virtual void writeFiles() = 0;
  void write(const std::string& name, const std::string& bytes) {
    write(name, bytes.data(), bytes.size());
  }
  void write(const std::string& name, const std::vector<uint8_t>& bytes) {
    write(name, bytes.data(), bytes.size());
  }

  ScratchDir scratch_;
  const std::string dir_ = scratch_.path();
  std::unique_ptr<engine::SdlAudioBackend> audio_;
  /// Begins once the backend has started, so what its start says is not among the lines read.
  std::optional<LogCapture> log_;

 private:
  void write(const std::string& name, const void* bytes, size_t size) {
    FILE* f = std::fopen((dir_ + "/" + name).c_str(), "wb");
    ASSERT_NE(f, nullptr) << dir_ << "/" << name;
    std::fwrite(bytes, 1, size, f);
    std::fclose(f);
  }
};

}  // namespace tl::test
