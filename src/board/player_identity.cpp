/*
 * Checks the two texts that say who a run belongs to, character by character against fixed ASCII
 * ranges, so the locale has no influence.
 */
#include "board/player_identity.h"

namespace tl::board {

bool isValidPlayerId(const std::string& id) {
  // Upper case is refused, not folded, so an id has a single spelling.
  if (id.size() != 32) return false;
  for (char c : id)
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  return true;
}

bool isValidDisplayName(const std::string& name) {
  if (name.empty() || name.size() > 16) return false;
  if (name.front() == ' ' || name.back() == ' ') return false;
  for (char c : name) {
    const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                    c == ' ' || c == '-' || c == '_' || c == '.';
    if (!ok) return false;
  }
  return true;
}

}  // namespace tl::board
