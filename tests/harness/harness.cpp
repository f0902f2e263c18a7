// Headless harness: the engine on the null backend, driven by tests.
#include "tests/harness/harness.h"

#include <cstdlib>
#include <filesystem>

#include "app/scene_makers.h"
#include "engine/core/file_io.h"
#include "engine/core/inspect.h"
#include "record/player_record.h"

#ifndef TIDELARK_ASSET_DIR
#define TIDELARK_ASSET_DIR "assets"
#endif

namespace tl::testing {

namespace {
constexpr double kFrameSeconds = 1.0 / 60.0;
constexpr int kTouchId = 0;

// mkdtemp replaces the six X's inside the pattern's own buffer, so after the call the string holds
// the name of the folder just created.
std::string makeTempDir() {
  std::filesystem::path base = std::filesystem::temp_directory_path();
  std::string pattern = (base / "tidelark-harness-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) return (base / "tidelark-harness").string();
  return pattern;
}
}  // namespace

// The app is created last, so that its constructor already meets the reset engine, the chosen save
// folder and clock, both null backends and the registered scenes. An empty factory is allowed:
// app_ stays null, launch() returns false and the lifecycle calls do nothing.
Harness::Harness(Factory factory, HarnessOptions options) : options_(std::move(options)) {
  engine::Director::getInstance()->reset();
  engine::AudioEngine::getInstance().reset();
  if (options_.resetTextureCache) engine::TextureCache::getInstance().clear();
  capture_.emplace(options_.logToStderr);
  engine::setAssetRoot(options_.assetRoot.empty() ? std::string(TIDELARK_ASSET_DIR)
                                                  : options_.assetRoot);
  if (options_.saveDir.empty()) {
    saveDir_ = makeTempDir();
    ownsSaveDir_ = true;
  } else {
    saveDir_ = options_.saveDir;
  }
  // Values an earlier harness left in memory are dropped before the store is pointed at this one's
  // folder, so no test starts from another's record.
  tl::PlayerStore().clearMemory();
  tl::PlayerStore().setDirectory(saveDir_);
  if (options_.wallClockStart != 0) {
    engine::setWallTime(options_.wallClockStart);
  } else {
    engine::useSystemWallTime();
  }
  // Both singletons are handed the address of a member, so the harness has to stay where it is for
  // as long as they use it; copying is deleted in the header.
  engine::Director::getInstance()->setRenderBackend(&renderer_);
  engine::AudioEngine::getInstance().setBackend(&audio_);
  // Scenes lead to one another through the makers the game's application registers.
  registerGameScenes();
  app_ = factory ? factory() : nullptr;
}

Harness::~Harness() {
  // Scenes go while the app still exists. The second reset, after the delete, drops whatever the
  // app's destructor may have handed the director.
  engine::Director::getInstance()->reset();
  delete app_;
  app_ = nullptr;
  engine::Director::getInstance()->reset();
  engine::AudioEngine::getInstance().setBackend(nullptr);
  engine::AudioEngine::getInstance().reset();
  tl::PlayerStore().clearMemory();
  engine::useSystemWallTime();
  // Ended by hand after the engine resets, so lines logged during teardown are still captured and
  // then dropped with the buffer.
  capture_.reset();
  if (ownsSaveDir_) {
    // The error_code form reports a failed removal through ec instead of throwing out of a
    // destructor, which would end the test process.
    std::error_code ec;
    std::filesystem::remove_all(saveDir_, ec);
  }
}

bool Harness::launch() {
  return app_ != nullptr && app_->applicationDidFinishLaunching();
}

void Harness::step(int frames) {
  engine::Director* d = engine::Director::getInstance();
  for (int i = 0; i < frames; ++i) {
    d->tick();
    d->render();
    // The clock moves after the frame, so the first frame still sees the start time; 60 steps add
    // one second.
    if (engine::isWallTimeSet()) engine::advanceWallTime(kFrameSeconds);
  }
}

void Harness::touchDown(float x, float y) {
  engine::Director::getInstance()->pushTouchBegan(kTouchId, {x, y});
}

void Harness::touchMove(float x, float y) {
  engine::Director::getInstance()->pushTouchMoved(kTouchId, {x, y});
}

void Harness::touchUp(float x, float y) {
  engine::Director::getInstance()->pushTouchEnded(kTouchId, {x, y});
}

// The frame between the two events lets the game handle the press before the release is queued. A
// tap therefore costs two frames, 1/30 s.
void Harness::tap(float x, float y) {
  touchDown(x, y);
  step(1);
  touchUp(x, y);
  step(1);
}

// The touch is sent by position, not to the node itself, so true means that a tap was made, not
// that this node handled it.
bool Harness::tapNode(const engine::Node* node) {
  if (node == nullptr) return false;
  engine::Rect r = engine::inspect::drawnRect(node);
  tap(r.getMidX(), r.getMidY());
  return true;
}

bool Harness::tapTag(int tag) {
  return tapNode(findTag(tag));
}
bool Harness::tapImage(const std::string& path) {
  return tapNode(findImage(path));
}
bool Harness::tapLabel(const std::string& text) {
  return tapNode(findText(text));
}

// Unlike tap(), both events are queued before the single step.
void Harness::key(engine::KeyCode code) {
  engine::Director::getInstance()->pushKeyPressed(code);
  engine::Director::getInstance()->pushKeyReleased(code);
  step(1);
}

void Harness::background() {
  if (app_ != nullptr) app_->applicationDidEnterBackground();
}

void Harness::foreground() {
  if (app_ != nullptr) app_->applicationWillEnterForeground();
}

engine::Scene* Harness::scene() const {
  return engine::Director::getInstance()->getRunningScene();
}

engine::Node* Harness::findTag(int tag) const {
  return engine::inspect::findByTag(tag);
}

engine::Node* Harness::findImage(const std::string& path) const {
  return engine::inspect::findByImage(path);
}

engine::Node* Harness::findText(const std::string& text) const {
  return engine::inspect::findByText(text);
}

// Taking empties the engine's buffer, so the lines are kept in log_; that is how logCount() can
// read them again and again until takeLog() hands them out.
void Harness::pullLog() {
  for (std::string& line : capture_->take()) log_.push_back(std::move(line));
}

std::vector<std::string> Harness::takeLog() {
  pullLog();
  std::vector<std::string> out;
  out.swap(log_);
  return out;
}

bool Harness::logContains(const std::string& piece) {
  return logCount(piece) > 0;
}

int Harness::logCount(const std::string& piece) {
  pullLog();
  int n = 0;
  // Counts lines, not occurrences: a line holding the piece twice adds 1.
  for (const std::string& line : log_) n += line.find(piece) != std::string::npos ? 1 : 0;
  return n;
}

std::vector<engine::AudioCall> Harness::takeAudio() {
  return engine::AudioEngine::getInstance().takeCalls();
}

engine::KeyValueStore& Harness::store() const {
  return tl::PlayerStore();
}

}  // namespace tl::testing
