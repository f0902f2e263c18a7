/*
 * Runs a modal panel with two pages: it turns touches and the back key into button presses and
 * paints itself from copies of the board view and achievements handed to open. Input goes through
 * buttonAt to press, which switches page, closes, or raises a flag the owner collects with
 * takeWatchRequest. Hit testing and painting both take their rectangles from buttonRect, so a
 * button moved there moves in both. While closed, input and paint do nothing.
 */
#include "session/board_panel.h"

#include <algorithm>

#include "engine/core/log.h"
#include "session/overlay_palette.h"

namespace tl::session {

namespace {

using Kind = engine::Director::InputEvent::Kind;

constexpr int kTopShown = 10;
// Centred on the 1024 by 640 screen: 162 + 700 + 162 and 70 + 500 + 70. Its edges are x 162 to 862
// and y 70 to 570.
const engine::Rect kPanel{162, 70, 700, 500};
const engine::Color4B kShade{0, 0, 0, 150};
using namespace palette;
const engine::Color4B kButtonSelected{47, 143, 184, 255};
const engine::Color4B kTrack{40, 60, 90, 255};
const engine::Color4B kFill{79, 224, 143, 255};

}  // namespace

// The two tabs and WATCH share one row, y 444 to 496, at x 186 to 386, 398 to 638 and 650 to 838,
// which leaves 24 units to the panel's right edge. Widening one means moving its neighbours.
engine::Rect BoardPanel::buttonRect(Button button) {
  switch (button) {
    case Button::BoardTab:
      return {kPanel.getMinX() + 24, kPanel.getMaxY() - 126, 200, 52};
    case Button::AchievementsTab:
      return {kPanel.getMinX() + 236, kPanel.getMaxY() - 126, 240, 52};
    case Button::Close:
      return {kPanel.getMaxX() - 76, kPanel.getMaxY() - 72, 60, 56};
    case Button::Watch:
      return {kPanel.getMinX() + 488, kPanel.getMaxY() - 126, 188, 52};
    case Button::None:
      break;
  }
  return {};
}

void BoardPanel::open(const BoardView& board, std::vector<Achievement> achievements, bool lastRun) {
  board_ = board;
  lastRun_ = lastRun;
  // Press state and an uncollected WATCH request from an earlier opening are cleared, so they
  // cannot act on this one. Clearing backDown_ below also means a back key already down when the
  // panel opens does not close it on release.
  watchAsked_ = false;
  achievements_ = std::move(achievements);
  open_ = true;
  page_ = Page::Board;
  held_ = Button::None;
  heldTouch_ = -1;
  backDown_ = false;
}

// Closing twice is harmless and logs once. A WATCH request not yet taken survives the close.
void BoardPanel::close() {
  if (!open_) return;
  open_ = false;
  held_ = Button::None;
  heldTouch_ = -1;
  engine::log("ranking panel closed");
}

BoardPanel::Button BoardPanel::buttonAt(engine::Vec2 point) const {
  // WATCH is skipped when no last run is kept, matching paint, so its empty place does not react.
  for (Button b : {Button::BoardTab, Button::AchievementsTab, Button::Close, Button::Watch})
    if ((b != Button::Watch || lastRun_) && buttonRect(b).containsPoint(point)) return b;
  return Button::None;
}

void BoardPanel::press(Button button) {
  if (button == Button::Close) close();
  if (button == Button::BoardTab) page_ = Page::Board;
  if (button == Button::AchievementsTab) page_ = Page::Achievements;
  // Only raises the flag: the panel stays open, and the owner decides what to do when it takes the
  // request.
  if (button == Button::Watch) watchAsked_ = true;
}

// A button acts when a touch that began on it ends on it; the back key when it comes up again
// after going down here, so neither half of a press leaks into the game.
void BoardPanel::input(const engine::Director::InputEvent& e) {
  if (!open_) return;
  switch (e.kind) {
    case Kind::TouchBegan:
      // The first finger owns the panel until it lifts or is cancelled, even if it landed on no
      // button; other fingers are ignored meanwhile.
      if (heldTouch_ < 0) {
        held_ = buttonAt(e.point);
        heldTouch_ = e.id;
      }
      break;
    case Kind::TouchMoved:
      break;
    case Kind::TouchEnded:
      if (e.id == heldTouch_) {
        const Button was = held_;
        // Both are cleared before press runs, so the panel is ready for the next touch whatever
        // the button does. Sliding off a button and back before lifting still counts.
        held_ = Button::None;
        heldTouch_ = -1;
        if (was != Button::None && buttonAt(e.point) == was) press(was);
      }
      break;
    case Kind::TouchCancelled:
      if (e.id == heldTouch_) {
        held_ = Button::None;
        heldTouch_ = -1;
      }
      break;
    case Kind::KeyPressed:
      if (e.key == engine::KeyCode::Back) backDown_ = true;
      break;
    case Kind::KeyReleased:
      if (e.key == engine::KeyCode::Back && backDown_) close();
      break;
  }
}

void BoardPanel::paintButton(engine::DrawList& list, Button button, const std::string& text,
                             bool selected) const {
  const engine::Rect r = buttonRect(button);
  // Held wins over selected, and selected over plain. The held colour stays while the finger
  // slides off, since it follows held_ and not the finger's position.
  engine::paintRect(list, r, held_ == button ? kButtonHeld : selected ? kButtonSelected : kButton);
  engine::paintFrame(list, r, 2, kRim);
  engine::paintText(list, text, 28, {r.getMidX(), r.getMidY()}, {0.5f, 0.5f}, kWhite);
}

void BoardPanel::paint(engine::DrawList& list) const {
  if (!open_) return;
  // The shade covers the whole design screen and goes in first, so the panel and its buttons lie
  // on top of it.
  engine::paintRect(list, {0, 0, 1024, 640}, kShade);
  engine::paintRect(list, kPanel, kPanelFill);
  engine::paintFrame(list, kPanel, 4, kRim);
  engine::paintText(list, "RANKING", 40, {kPanel.getMinX() + 28, kPanel.getMaxY() - 40}, {0, 0.5f},
                    kGold);
  paintButton(list, Button::BoardTab, "BOARD", page_ == Page::Board);
  paintButton(list, Button::AchievementsTab, "TROPHIES", page_ == Page::Achievements);
  paintButton(list, Button::Close, "X", false);
  if (lastRun_) paintButton(list, Button::Watch, "WATCH", false);
  if (page_ == Page::Board) {
    paintBoard(list);
  } else {
    paintAchievements(list);
  }
}

void BoardPanel::paintBoard(engine::DrawList& list) const {
  const float left = kPanel.getMinX() + 40, right = kPanel.getMaxX() - 40;
  float y = kPanel.getMaxY() - 166;
  engine::paintText(list, "YOUR BEST", 28, {left, y}, {0, 0.5f}, kSoft);
  engine::paintText(list, std::to_string(board_.best) + "m", 32, {right, y}, {1, 0.5f}, kGold);
  y -= 40;
  // The player's best is already drawn above, so it shows offline too; place and list need an
  // answer.
  if (!board_.online) {
    engine::paintText(list, "offline", 40, {kPanel.getMidX(), y - 90}, {0.5f, 0.5f}, kWhite);
    engine::paintText(list, "no board answered: your best is kept here", 22,
                      {kPanel.getMidX(), y - 140}, {0.5f, 0.5f}, kSoft);
    return;
  }
  engine::paintText(list, "YOUR PLACE", 28, {left, y}, {0, 0.5f}, kSoft);
  engine::paintText(list, board_.place > 0 ? "#" + std::to_string(board_.place) : "-", 32,
                    {right, y}, {1, 0.5f}, kWhite);
  y -= 36;
  const int shown = std::min<int>(kTopShown, int(board_.top.size()));
  // Rows start at y 328 and step down 27, so the tenth sits at 85, just above the panel's bottom
  // edge at 70. More rows need a smaller step.
  for (int i = 0; i < shown; ++i, y -= 27) {
    const BoardEntry& entry = board_.top[size_t(i)];
    // Rows are numbered by position in the list. A place of 0, not on the board, matches no row
    // because numbering starts at 1.
    const engine::Color4B color = i + 1 == board_.place ? kGold : kWhite;
    engine::paintText(list, std::to_string(i + 1) + ".", 22, {left + 30, y}, {1, 0.5f}, color);
    engine::paintText(list, entry.name, 22, {left + 44, y}, {0, 0.5f}, color);
    engine::paintText(list, std::to_string(entry.score) + "m", 22, {right, y}, {1, 0.5f}, color);
  }
}

void BoardPanel::paintAchievements(engine::DrawList& list) const {
  const float left = kPanel.getMinX() + 40, right = kPanel.getMaxX() - 40;
  float y = kPanel.getMaxY() - 166;
  for (const Achievement& a : achievements_) {
    // A target of at least 1 keeps the division below from dividing by zero, and clamping keeps
    // the bar inside its track. Progress 7 of 10 fills 434 of the 620 units; 12 of 10 counts as 10
    // and shows DONE.
    const int target = std::max(1, a.target);
    const int progress = std::clamp(a.progress, 0, target);
    const bool done = progress >= target;
    engine::paintText(list, a.name, 26, {left, y}, {0, 0.5f}, done ? kGold : kWhite);
    engine::paintText(list,
                      done ? "DONE" : std::to_string(progress) + " / " + std::to_string(target), 24,
                      {right, y}, {1, 0.5f}, done ? kGold : kSoft);
    const engine::Rect track{left, y - 30, right - left, 10};
    engine::paintRect(list, track, kTrack);
    engine::paintRect(list,
                      {track.origin.x, track.origin.y,
                       track.size.width * float(progress) / float(target), track.size.height},
                      done ? kGold : kFill);
    // Five entries put the last name at y 140 and its bar at 110. A sixth would have its bar at
    // 44, below the panel's edge at 70.
    y -= 66;
  }
}

}  // namespace tl::session
