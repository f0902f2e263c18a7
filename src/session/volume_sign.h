// The sign a volume key puts on screen for about a second: which volume and its new level.
#pragma once

#include "engine/core/draw_list.h"

namespace tl::session {

class VolumeSign {
 public:
  static constexpr int kShownTicks = 60;
  enum class Which { Music, Effects };
  void show(Which which, int percent);
  /// One tick of the session: the sign fades out at the end of its second.
  void tick();
  bool visible() const { return ticksLeft_ > 0; }
  void paint(engine::DrawList& list) const;

 private:
  Which which_ = Which::Music;
  int percent_ = 0;
  int ticksLeft_ = 0;
};

}  // namespace tl::session
