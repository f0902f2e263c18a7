// Headless harness: boots an application on the null backend and drives it frame by frame.
//
// Each step is one engine tick of exactly 1/60 s followed by a render into the null backend;
// the wall clock (when set) moves by the same 1/60 s. Touches are in design coordinates.
#pragma once

#include <ctime>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/backends/null/null_backend.h"
#include "engine/core/engine.h"
#include "tests/harness/log_capture.h"

namespace tl::testing {

struct HarnessOptions {
  /// Save folder; empty: a fresh temporary folder, removed when the harness goes.
  std::string saveDir;
  /// Asset root; empty: the build's generated assets (TIDELARK_ASSET_DIR).
  std::string assetRoot;
  /// Wall clock start (seconds since the epoch); 0 leaves the system clock in use.
  std::time_t wallClockStart = 1700000000;
  /// The texture cache lives for the process; clear it only for tests that count file reads.
  bool resetTextureCache = false;
  /// Echo log lines to stderr too (captured either way).
  bool logToStderr = false;
};

class Harness {
 public:
  using Factory = std::function<engine::Application*()>;

  /// Resets the engine (director, audio, log capture, store folder, clock) and creates the app.
  explicit Harness(Factory factory, HarnessOptions options = {});
  /// Destroys every scene and the app, then removes a temporary save folder.
  ~Harness();
  Harness(const Harness&) = delete;
  Harness& operator=(const Harness&) = delete;

  /// Calls the app's launch handler; its result.
  bool launch();
  /// Runs whole frames (tick, render, clock + 1/60 s each).
  void step(int frames = 1);
  /// Queues touch events; they reach the game on the next step.
  void touchDown(float x, float y);
  void touchMove(float x, float y);
  void touchUp(float x, float y);
  /// Down, one frame, up, one frame.
  void tap(float x, float y);
  /// Taps the centre of the first visible match; false (and no frames run) when none.
  bool tapTag(int tag);
  bool tapImage(const std::string& path);
  bool tapLabel(const std::string& text);
  bool tapNode(const engine::Node* node);
  /// Press and release, then one frame.
  void key(engine::KeyCode code);
  /// The app's lifecycle handlers.
  void background();
  void foreground();

  engine::Application* app() const { return app_; }
  /// The running scene (nullptr before launch).
  engine::Scene* scene() const;
  /// First visible node, front-most first, in the running scene.
  engine::Node* findTag(int tag) const;
  engine::Node* findImage(const std::string& path) const;
  engine::Node* findText(const std::string& text) const;

  /// Log lines since the last takeLog() (or since the harness was made).
  std::vector<std::string> takeLog();
  /// Whether a line since the last takeLog() contains the piece (consumes nothing).
  bool logContains(const std::string& piece);
  /// How many lines since the last takeLog() contain the piece (consumes nothing).
  int logCount(const std::string& piece);
  /// Audio calls since the last take.
  std::vector<engine::AudioCall> takeAudio();
  engine::KeyValueStore& store() const;
  const std::string& saveDir() const { return saveDir_; }

  engine::NullRenderBackend& renderer() { return renderer_; }
  engine::NullAudioBackend& audioBackend() { return audio_; }
  /// Hash of the last rendered frame's draw list.
  uint64_t frameHash() const { return renderer_.lastList().hash(); }

 private:
  void pullLog();
  HarnessOptions options_;
  std::string saveDir_;
  bool ownsSaveDir_ = false;
  engine::NullRenderBackend renderer_;
  engine::NullAudioBackend audio_;
  engine::Application* app_ = nullptr;
  /// From the engine's reset on, so what the reset says is not among the lines read.
  std::optional<test::LogCapture> capture_;
  std::vector<std::string> log_;
};

}  // namespace tl::testing
