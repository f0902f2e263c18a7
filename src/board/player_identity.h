// Who a run belongs to: a random id the game makes at its first start, and a display name.
#pragma once

#include <string>

namespace tl::board {

/// 32 lowercase hex digits (128 random bits); nothing else names a player.
bool isValidPlayerId(const std::string& id);
/// 1 to 16 characters of letters, digits, space, '-', '_' and '.', neither starting nor ending
/// with a space: a name that reads the same in every font and never forms markup or a path.
bool isValidDisplayName(const std::string& name);

}  // namespace tl::board
