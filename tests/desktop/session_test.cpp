// The session every program runs: what each lifecycle event does to the game and its sound,
// that a hidden program plays no ticks, and that a played tick keeps its events as a scripted
// step does (the dumps of both read the same log).
#include "session/session.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/backends/null/null_backend.h"
#include "engine/core/application.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "session/device.h"
#include "tests/desktop/quiet_device.h"
#include "tests/harness/log_capture.h"

namespace tl::session {
namespace {

// Counts the calls that send the game away and bring it back. The tests never pass it to a
// session, so the counts can rise only if the engine finds the live application by itself.
class CountingApp : public engine::Application {
 public:
  bool applicationDidFinishLaunching() override { return true; }
  void applicationDidEnterBackground() override { ++background; }
  void applicationWillEnterForeground() override { ++foreground; }
  int background = 0;
  int foreground = 0;
};

using test::QuietDevice;

class SessionTest : public ::testing::Test {
 protected:
  // The director is one object for the whole process, so it is reset on both sides of a test; a
  // scene left running would otherwise carry over into the next one.
  void SetUp() override {
    engine::Director::getInstance()->reset();
    engine::setLogToStderr(false);
    // Time stands still until a test adds to now_, which makes the number of due ticks exact.
    config_.clock = [this] { return now_; };
  }
  void TearDown() override {
    engine::Director::getInstance()->reset();
    engine::setLogToStderr(true);
  }
  // Counts the calls recorded under one name since the audio log was last cleared.
  int audioOps(const std::string& op) const {
    const auto& calls = audio_.calls();
    return int(std::count_if(calls.begin(), calls.end(),
                             [&](const engine::AudioCall& c) { return c.op == op; }));
  }

  // In nanoseconds.
  int64_t now_ = 0;
  Config config_;
  QuietDevice device_;
  engine::NullRenderBackend render_;
  engine::NullAudioBackend audio_;
};

TEST_F(SessionTest, EachLifecycleEventMovesTheGameAndTheSoundOnce) {
  using L = Lifecycle;
  struct Case {
    const char* what;
    std::vector<Lifecycle> events;
    int background, foreground, paused, resumed;
    bool hidden;
  };
  // The game and the sound move separately. In "focus lost, hidden, shown" the lost focus sends
  // the game away, Hidden then adds only the sound's pause, and Shown brings both back, giving 1,
  // 1, 1, 1.
  const Case cases[] = {
      {"hidden", {L::Hidden}, 1, 0, 1, 0, true},
      {"hidden twice", {L::Hidden, L::Hidden}, 1, 0, 1, 0, true},
      {"hidden, shown", {L::Hidden, L::Shown}, 1, 1, 1, 1, false},
      {"focus lost: still heard", {L::FocusLost}, 1, 0, 0, 0, false},
      {"focus lost, gained", {L::FocusLost, L::FocusGained}, 1, 1, 0, 0, false},
      {"hidden, focus gained: stays away", {L::Hidden, L::FocusGained}, 1, 0, 1, 0, true},
      {"focus lost, hidden, shown", {L::FocusLost, L::Hidden, L::Shown}, 1, 1, 1, 1, false},
      {"shown while playing", {L::Shown}, 0, 0, 0, 0, false},
  };
  for (const Case& c : cases) {
    CountingApp app;
    // The cases share audio_, so calls left from the last case would be counted in this one.
    audio_.clear();
    Session session(device_, config_);
    session.useBackends(&render_, &audio_);
    for (Lifecycle e : c.events) session.lifecycle(e);
    EXPECT_EQ(app.background, c.background) << c.what;
    EXPECT_EQ(app.foreground, c.foreground) << c.what;
    EXPECT_EQ(audioOps("pauseAll"), c.paused) << c.what;
    EXPECT_EQ(audioOps("resumeAll"), c.resumed) << c.what;
    EXPECT_EQ(session.hidden(), c.hidden) << c.what;
  }
}

TEST_F(SessionTest, AHiddenProgramPlaysNoTicksAndComesBackWithoutABurst) {
  engine::Director::getInstance()->runWithScene(engine::Scene::create());
  Session session(device_, config_);
  session.useBackends(&render_, &audio_);
  const int64_t second = 1000000000;
  now_ += second / 10;
  EXPECT_GT(session.playDue(), 0) << "a tenth of a second is due while shown";
  session.lifecycle(Lifecycle::Hidden);
  now_ += 10 * second;
  // Ten seconds at sixty ticks each would be 600 ticks if the time away were owed.
  EXPECT_EQ(session.playDue(), 0) << "nothing plays while hidden";
  session.lifecycle(Lifecycle::Shown);
  EXPECT_EQ(session.playDue(), 0) << "the time away is not played back";
  // The division gives 16666666, just short of a sixtieth of a second; the added one makes
  // 16666667, enough for one tick and far from two.
  now_ += second / 60 + 1;  // one tick's time, rounded up to whole nanoseconds
  EXPECT_EQ(session.playDue(), 1);
}

TEST_F(SessionTest, APlayedTickKeepsItsEventsAsAScriptedStepDoes) {
  test::LogCapture capture;  // the session's events read the captured lines
  engine::Director::getInstance()->runWithScene(engine::Scene::create());
  Session session(device_, config_);
  session.useBackends(&render_, &audio_);
  // Drops the lines logged while setting up, since the list below is compared whole.
  capture.take();
  engine::log("before a played tick");
  session.playTick();
  engine::log("before a scripted step");
  ASSERT_TRUE(session.step());
  script::Json state;
  // Read once, after both ticks, so a played tick that dropped its events would lose the first
  // line.
  session.events().addTo(&state);
  const std::vector<std::string> expected = {"before a played tick", "before a scripted step"};
  EXPECT_EQ(state["log"].get<std::vector<std::string>>(), expected) << state["log"].dump();
}

}  // namespace
}  // namespace tl::session
