// The ranking panel the RANKING buttons open on our platforms: the player's best, the board's top
// ten and the player's place when a board answers ("offline" when none does), and the five
// achievements with their progress on a second page. Drawn over the game, which does not tick
// while it is open; taps, clicks and keys reach the panel alone. It closes with its close button
// or the back key, and the game goes on where it was. With the player's last run kept, a WATCH
// button asks for it to be shown.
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
  enum class Button { None, BoardTab, AchievementsTab, Close, Watch };

  /// lastRun: the player's last run is kept, so the WATCH button shows.
  void open(const BoardView& board, std::vector<Achievement> achievements, bool lastRun = false);
  void close();
  bool isOpen() const { return open_; }
  bool showsWatch() const { return open_ && lastRun_; }
  /// Whether WATCH was pressed since the last call.
  bool takeWatchRequest() {
    const bool asked = watchAsked_;
    watchAsked_ = false;
    return asked;
  }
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
  Button buttonAt(engine::Vec2 point) const;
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
  bool backDown_ = false;
  bool lastRun_ = false;
  bool watchAsked_ = false;  // the back key went down while the panel was open
};

}  // namespace tl::session
