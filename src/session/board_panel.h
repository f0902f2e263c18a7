// The ranking panel the RANKING buttons open on our platforms: the player's best, the board's top
// ten and the player's place when a board answers ("offline" when none does), and the five
// achievements with their progress on a second page. Drawn over the game, which does not tick
// while it is open; taps, clicks and keys reach the panel alone. It closes with its close button
// or the back key, and the game goes on where it was.
#pragma once

#include <string>
#include <vector>

#include "engine/core/overlay.h"
#include "host/board_view.h"

namespace tl::session {

struct Achievement {
  std::string name;
  int progress = 0;
  int target = 1;
};

class BoardPanel {
 public:
  enum class Page { Board, Achievements };
  enum class Button { None, BoardTab, AchievementsTab, Close };

  void open(const BoardView& board, std::vector<Achievement> achievements);
  void close();
  bool isOpen() const { return open_; }
  Page page() const { return page_; }

  /// A tap, click, touch or the back key, as the director queued it.
  void input(const engine::Director::InputEvent& event);
  /// A newer view of the board (a board's answer that came while the panel is open).
  void setBoard(const BoardView& board) { board_ = board; }
  /// The other page's key (the arrow keys).
  void showPage(Page page) { page_ = page; }
  void paint(engine::DrawList& list) const;

  /// Where each button lies on the design screen (for taps, tests and scripts).
  static engine::Rect buttonRect(Button button);

 private:
  static Button buttonAt(engine::Vec2 point);
  void press(Button button);
  void paintBoard(engine::DrawList& list) const;
  void paintAchievements(engine::DrawList& list) const;
  void paintButton(engine::DrawList& list, Button button, const std::string& text,
                   bool selected) const;

  bool open_ = false;
  Page page_ = Page::Board;
  BoardView board_;
  std::vector<Achievement> achievements_;
  Button held_ = Button::None;  // the button a touch began on
  int heldTouch_ = -1;
  bool backDown_ = false;  // the back key went down while the panel was open
};

}  // namespace tl::session
