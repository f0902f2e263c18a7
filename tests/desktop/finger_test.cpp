// The finger both programs play with: one source holds it at a time, the hold keys lift it with
// the last of them, a lost window lifts it where it was, and a press takes over from autoplay.
#include "input/finger.h"

#include <gtest/gtest.h>

#include <functional>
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

TEST_F(FingerTest, OneSourceHoldsTheFingerAtATime) {
  const std::string spot = std::to_string(int(Autoplay::kFingerSpot.x)) + "," +
                           std::to_string(int(Autoplay::kFingerSpot.y));
  struct Case {
    const char* what;
    std::function<void(Finger&)> input;
    std::string expected;
  } cases[] = {
      {"a touch while the mouse holds is ignored, moves and all",
       [](Finger& f) {
         f.down(Source::Mouse, {1, 1});
         f.down(Source::Touch, {5, 5});
         f.move(Source::Touch, {6, 6});
         f.up(Source::Touch, {7, 7});
         f.move(Source::Mouse, {2, 2});
         f.up(Source::Mouse, {3, 3});
       },
       "began 1,1; moved 2,2; ended 3,3; "},
      {"a cancelled touch is cancelled, not ended",
       [](Finger& f) {
         f.down(Source::Touch, {4, 4});
         f.up(Source::Touch, {4, 5}, true);
       },
       "began 4,4; cancelled 4,5; "},
      {"two hold keys lift the finger with the last of them",
       [](Finger& f) {
         f.holdKey(true);
         f.holdKey(true);
         f.holdKey(false);
         f.holdKey(false);
         f.holdKey(false);
       },
       "began " + spot + "; ended " + spot + "; "},
      {"a hold key while the mouse holds neither presses nor lifts",
       [](Finger& f) {
         f.down(Source::Mouse, {8, 8});
         f.holdKey(true);
         f.holdKey(false);
         f.up(Source::Mouse, {9, 9});
       },
       "began 8,8; ended 9,9; "},
      {"keys held when the mouse let go do not count afterwards",
       [](Finger& f) {
         f.holdKey(true);
         f.lift();
         f.down(Source::Mouse, {2, 3});
         f.holdKey(false);
         f.up(Source::Mouse, {2, 4});
       },
       "began " + spot + "; ended " + spot + "; began 2,3; ended 2,4; "},
      {"a lost window lifts a finger where it last was, and only once",
       [](Finger& f) {
         f.down(Source::Touch, {1, 2});
         f.move(Source::Touch, {3, 4});
         f.lift();
         f.lift();
         f.up(Source::Touch, {5, 6});
       },
       "began 1,2; moved 3,4; ended 3,4; "},
      {"the back key beside the finger",
       [](Finger& f) {
         f.down(Source::Mouse, {1, 1});
         f.backKey(true);
         f.backKey(false);
         f.up(Source::Mouse, {1, 1});
       },
       "began 1,1; back down; back up; ended 1,1; "},
  };
  for (const Case& c : cases) {
    seen_.str("");
    Finger finger(nullptr);
    c.input(finger);
    EXPECT_EQ(seen(), c.expected) << c.what;
    EXPECT_FALSE(finger.isDown()) << c.what;
  }
}

TEST_F(FingerTest, APressTakesOverFromAutoplayAMoveDoesNot) {
  struct Case {
    const char* what;
    std::function<void(Finger&)> input;
    bool autoplayStays;
  } cases[] = {
      {"mouse",
       [](Finger& f) {
         f.down(Source::Mouse, {1, 1});
       },
       false},
      {"touch",
       [](Finger& f) {
         f.down(Source::Touch, {1, 1});
       },
       false},
      {"hold key", [](Finger& f) { f.holdKey(true); }, false},
      {"back key", [](Finger& f) { f.backKey(true); }, false},
      {"a move with no finger down",
       [](Finger& f) {
         f.move(Source::Mouse, {1, 1});
       },
       true},
      {"a release with no finger down",
       [](Finger& f) {
         f.up(Source::Mouse, {1, 1});
       },
       true},
  };
  for (const Case& c : cases) {
    Autoplay autoplay;
    autoplay.setEnabled(true);
    Finger finger(&autoplay);
    c.input(finger);
    EXPECT_EQ(autoplay.isEnabled(), c.autoplayStays) << c.what;
    finger.lift();
  }
}

}  // namespace
}  // namespace tl::input
