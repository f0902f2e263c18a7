/*
 * Hit-testing and painting share one table of button rectangles, so a button can be pressed
 * exactly where it is drawn. The bar's only state is held_: a Down sets it, an Up or Cancel clears
 * it, and painting reads it to show the pressed look. Pausing, the end and the frame counts come
 * in with each Look, and pointer() reports the chosen button without acting on it.
 */
#include "session/watch_bar.h"

#include "engine/core/overlay.h"
#include "session/overlay_palette.h"

namespace tl::session {

namespace {

using Phase = input::Finger::Phase;

const engine::Rect kBar{0, 0, 1024, 64};
const engine::Rect kProblem{132, 230, 760, 180};
const engine::Color4B kBarColor{4, 16, 32, 200};
const engine::Color4B kDeep{8, 40, 72, 255};
using namespace palette;

}  // namespace

engine::Rect WatchBar::buttonRect(Button button) {
  switch (button) {
    case Button::Pause:
      return {12, 8, 170, 48};
    case Button::Restart:
      return {194, 8, 190, 48};
    case Button::Leave:
      return {862, 8, 150, 48};
    case Button::None:
      break;
  }
  // Button::None gets an empty rectangle.
  return {};
}

std::string WatchBar::clock(uint64_t frames) {
  // Integer division drops the started second: 3,959 frames give 65 s and read "1:05". Minutes are
  // not split into hours, so 216,000 frames read "60:00".
  const uint64_t seconds = frames / 60;
  const uint64_t s = seconds % 60;
  return std::to_string(seconds / 60) + (s < 10 ? ":0" : ":") + std::to_string(s);
}

WatchBar::Button WatchBar::buttonAt(engine::Vec2 point) {
  for (Button b : {Button::Pause, Button::Restart, Button::Leave})
    if (buttonRect(b).containsPoint(point)) return b;
  return Button::None;
}

WatchBar::Button WatchBar::pointer(Phase phase, engine::Vec2 point) {
  switch (phase) {
    case Phase::Down:
      held_ = buttonAt(point);
      return Button::None;
    // held_ survives a move, so a finger may slide off the button and back before it lifts.
    case Phase::Move:
      return Button::None;
    case Phase::Up: {
      // Copied before clearing, because the comparison below needs the button the press began on.
      // A press on PAUSE released over RESTART gives None.
      const Button was = held_;
      held_ = Button::None;
      return was != Button::None && buttonAt(point) == was ? was : Button::None;
    }
    case Phase::Cancel:
      held_ = Button::None;
      return Button::None;
  }
  return Button::None;
}

void WatchBar::paintButton(engine::DrawList& list, Button button, const std::string& text) const {
  const engine::Rect r = buttonRect(button);
  engine::paintRect(list, r, held_ == button ? kButtonHeld : kButton);
  engine::paintFrame(list, r, 2, kRim);
  engine::paintText(list, text, 26, {r.getMidX(), r.getMidY()}, {0.5f, 0.5f}, kWhite);
}

void WatchBar::paint(engine::DrawList& list, const Look& look) const {
  // Painted first, so that the bar and its texts land on top of the backdrop.
  if (!look.gameShown) engine::paintRect(list, {0, 0, 1024, 640}, kDeep);
  engine::paintRect(list, kBar, kBarColor);
  const bool stopped = look.paused || look.ended;
  paintButton(list, Button::Pause, stopped ? "PLAY" : "PAUSE");
  paintButton(list, Button::Restart, "RESTART");
  paintButton(list, Button::Leave, "LEAVE");
  // A problem outranks the end, and the end outranks a pause, so only one word shows when several
  // hold.
  const std::string state = !look.problem.empty() ? "CANNOT WATCH"
                            : look.ended          ? "END"
                            : look.paused         ? "PAUSED"
                                                  : "WATCHING";
  engine::paintText(list, state, 24, {400, kBar.getMidY()}, {0, 0.5f},
                    look.problem.empty() ? kGold : kWhite);
  if (look.problem.empty()) {
    engine::paintText(list, clock(look.frame) + " / " + clock(look.total), 26,
                      {846, kBar.getMidY()}, {1, 0.5f}, kWhite);
    return;
  }
  engine::paintRect(list, kProblem, kPanelFill);
  engine::paintFrame(list, kProblem, 4, kRim);
  engine::paintText(list, "CANNOT WATCH THIS RUN", 34,
                    {kProblem.getMidX(), kProblem.getMaxY() - 50}, {0.5f, 0.5f}, kGold);
  engine::paintText(list, look.problem, 24, {kProblem.getMidX(), kProblem.getMinY() + 60},
                    {0.5f, 0.5f}, kSoft);
}

}  // namespace tl::session
