// The colours of the platform's own panels (the ranking panel, the watch bar), so they read as
// one family over any sea.
#pragma once

#include "engine/core/color.h"

namespace tl::session::palette {

inline const engine::Color4B kPanelFill{10, 30, 56, 245};
inline const engine::Color4B kRim{191, 239, 255, 255};
inline const engine::Color4B kWhite{255, 255, 255, 255};
inline const engine::Color4B kGold{255, 210, 63, 255};
inline const engine::Color4B kSoft{170, 200, 225, 255};
inline const engine::Color4B kButton{30, 80, 125, 255};
inline const engine::Color4B kButtonHeld{15, 45, 75, 255};

}  // namespace tl::session::palette
