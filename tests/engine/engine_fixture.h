// A clean engine with a folder of tiny PNG images, for the engine's own tests.
#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "engine/backends/null/null_backend.h"
#include "engine/core/engine.h"
#include "tests/harness/log_capture.h"

namespace tl::engine::test {

/// Writes a PNG of the given size (header only matters to the engine).
void writePng(const std::string& path, int width, int height);

/// A node that counts how many of its kind are alive.
class Counted : public Node {
 public:
  static int alive;
  static Counted* create() { return makeNode(new Counted()); }
  ~Counted() override { --alive; }

 protected:
  Counted() { ++alive; }
};

/// A scene that records its stage entry and exit as "<name>+" and "<name>-".
class ProbeScene : public Scene {
 public:
  static ProbeScene* create(std::string name, std::vector<std::string>* events) {
    auto* s = makeNode(new ProbeScene());
    s->name_ = std::move(name);
    s->events_ = events;
    return s;
  }
  void onEnter() override {
    Scene::onEnter();
    events_->push_back(name_ + "+");
  }
  void onExit() override {
    events_->push_back(name_ + "-");
    Scene::onExit();
  }
  ~ProbeScene() override {
    if (events_ != nullptr) events_->push_back(name_ + "~");
  }

 private:
  std::string name_;
  std::vector<std::string>* events_ = nullptr;
};

class EngineTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  /// Ticks the director n times.
  void tick(int n = 1);
  /// A running scene for the test to build on.
  Scene* stage();
  Director* director() { return Director::getInstance(); }
  std::string assetDir_;
  std::vector<std::string> events_;  // outlives every scene (the director is reset first)
  NullRenderBackend renderer_;
  Scene* stage_ = nullptr;
  /// From the engine's reset on, so what the reset says is not among the lines read.
  std::optional<tl::test::LogCapture> log_;
};

}  // namespace tl::engine::test
