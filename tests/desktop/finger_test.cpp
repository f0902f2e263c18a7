// The finger both programs play with: one source holds it at a time, the hold keys lift it with
// the last of them, a lost window lifts it where it was, and a press takes over from autoplay.
#include "input/finger.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "autoplay/autoplay.h"
#include "engine/core/director.h"

namespace tl::input {
namespace {

using Source = Finger::Source;
using Kind = engine::Director::InputEvent::Kind;

class FingerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::Director::getInstance()->reset();
    engine::Director::getInstance()->setInputObserver([this](const auto& e) { seen_ << say(e); });
  }
  void TearDown() override {
    engine::Director::getInstance()->setInputObserver(nullptr);
    engine::Director::getInstance()->reset();
  }
  static std::string say(const engine::Director::InputEvent& e) {
    std::ostringstream out;
    switch (e.kind) {
      case Kind::TouchBegan:
        out << "began ";
        break;
      case Kind::TouchMoved:
        out << "moved ";
        break;
      case Kind::TouchEnded:
        out << "ended ";
        break;
      case Kind::TouchCancelled:
        out << "cancelled ";
        break;
      case Kind::KeyPressed:
        return "back down; ";
      case Kind::KeyReleased:
        return "back up; ";
    }
    out << e.point.x << "," << e.point.y << "; ";
    return out.str();
  }
  std::string seen() { return seen_.str(); }
  std::ostringstream seen_;
};

// Plays steps on the finger, written as the table below writes them, space-separated: m (the
// mouse) or t (a touch) followed by + (down), ~ (a move), - (up) or ! (cancelled) and x,y; k+ k-
// a hold key; b+ b- the back key; lift (the window is lost).
void Play(Finger& f, const std::string& steps) {
  std::istringstream in(steps);
  for (std::string step; in >> step;) {
    if (step == "lift") {
      f.lift();
      continue;
    }
    const bool on = step[1] == '+';
    if (step[0] == 'k') {
      f.holdKey(on);
      continue;
    }
    if (step[0] == 'b') {
      f.backKey(on);
      continue;
    }
    const Source source = step[0] == 'm' ? Source::Mouse : Source::Touch;
    float x = 0, y = 0;
    char comma = 0;
    std::istringstream(step.substr(2)) >> x >> comma >> y;
    switch (step[1]) {
      case '+':
        f.down(source, {x, y});
        break;
      case '~':
        f.move(source, {x, y});
        break;
      default:
        f.up(source, {x, y}, step[1] == '!');
    }
  }
}

struct Case {
  const char* what;
  const char* steps;
  const char* expected;  // "@" stands for autoplay's finger spot
};

const Case kOneSource[] = {
    {"a touch while the mouse holds is ignored, moves and all",
     "m+1,1 t+5,5 t~6,6 t-7,7 m~2,2 m-3,3", "began 1,1; moved 2,2; ended 3,3; "},
    {"a cancelled touch is cancelled, not ended", "t+4,4 t!4,5", "began 4,4; cancelled 4,5; "},
    {"two hold keys lift the finger with the last of them", "k+ k+ k- k- k-", "began @; ended @; "},
    {"a hold key while the mouse holds neither presses nor lifts", "m+8,8 k+ k- m-9,9",
     "began 8,8; ended 9,9; "},
    {"keys held when the mouse let go do not count afterwards", "k+ lift m+2,3 k- m-2,4",
     "began @; ended @; began 2,3; ended 2,4; "},
    {"a lost window lifts a finger where it last was, and only once", "t+1,2 t~3,4 lift lift t-5,6",
     "began 1,2; moved 3,4; ended 3,4; "},
    {"the back key beside the finger", "m+1,1 b+ b- m-1,1",
     "began 1,1; back down; back up; ended 1,1; "},
};

TEST_F(FingerTest, OneSourceHoldsTheFingerAtATime) {
  const std::string spot = std::to_string(int(Autoplay::kFingerSpot.x)) + "," +
                           std::to_string(int(Autoplay::kFingerSpot.y));
  for (const Case& c : kOneSource) {
    std::string expected = c.expected;
    for (size_t at; (at = expected.find('@')) != std::string::npos;) expected.replace(at, 1, spot);
    seen_.str("");
    Finger finger(nullptr);
    Play(finger, c.steps);
    EXPECT_EQ(seen(), expected) << c.what;
    EXPECT_FALSE(finger.isDown()) << c.what;
  }
}

TEST_F(FingerTest, APressTakesOverFromAutoplayAMoveDoesNot) {
  const struct {
    const char* steps;
    bool autoplayStays;
  } cases[] = {
      {"m+1,1", false}, {"t+1,1", false}, {"k+", false},
      {"b+", false},    {"m~1,1", true},  // a move with no finger down
      {"m-1,1", true},                    // a release with no finger down
  };
  for (const auto& c : cases) {
    Autoplay autoplay;
    autoplay.setEnabled(true);
    Finger finger(&autoplay);
    Play(finger, c.steps);
    EXPECT_EQ(autoplay.isEnabled(), c.autoplayStays) << c.steps;
    finger.lift();
  }
}

}  // namespace
}  // namespace tl::input
