// The row of three buttons that the pause screen and both end screens show.
#pragma once

#include "scenes/game/scene_game.h"

namespace tl {

/// Adds one button (the same image pressed or not) in a menu of its own, hanging below the
/// horizontal centre line: column -1 left of the centre, 0 on it, 1 right of it, a button's
/// width plus 20 apart. The menu gets the tag at the HUD layer.
engine::Menu* AddScreenButton(SceneGame& scene, const char* image, int tag, int column,
                              engine::MenuItem::Callback cb);

}  // namespace tl
