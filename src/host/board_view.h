// What the ranking panel shows of the board: plain data the host fills from whatever board it
// reaches (or from nothing: offline, with the player's own best).
#pragma once

#include <string>
#include <vector>

namespace tl {

struct BoardEntry {
  std::string name;  ///< the player's display name on the board
  int score = 0;     ///< metres
};

struct BoardView {
  bool online = false;          ///< a board answered; false shows "offline"
  int best = 0;                 ///< the player's best, metres
  std::vector<BoardEntry> top;  ///< the best runs, best first (the panel shows ten)
  int place = 0;                ///< the player's place on the board, from 1; 0: not ranked
};

}  // namespace tl
