/*
 * Shows the level a volume key has just set, as text over a bar. show() starts a countdown, tick()
 * runs it down and paint() reads it for both visibility and fading, so the sign lasts as long as
 * ticks run, not by real time.
 */
#include "session/volume_sign.h"

#include <algorithm>
#include <string>

#include "engine/core/overlay.h"

namespace tl::session {

namespace {

constexpr int kFadeTicks = 15;
// Top middle, under the HUD's bars: where the eye is, over no button.
const engine::Rect kPlate{392, 500, 240, 64};

engine::Color4B faded(engine::Color4B c, float alpha) {
  c.a = uint8_t(float(c.a) * alpha);
  return c;
}

}  // namespace

// A second key press restarts the full countdown, even in mid-fade.
void VolumeSign::show(Which which, int percent) {
  which_ = which;
  percent_ = std::clamp(percent, 0, 100);
  ticksLeft_ = kShownTicks;
}

void VolumeSign::tick() {
  if (ticksLeft_ > 0) --ticksLeft_;
}

void VolumeSign::paint(engine::DrawList& list) const {
  if (ticksLeft_ <= 0) return;
  // Solid from 60 ticks left down to 15, then fading: 6 left gives 0.4.
  const float alpha = std::min(1.0f, float(ticksLeft_) / kFadeTicks);
  engine::paintRect(list, kPlate, faded({10, 22, 40, 225}, alpha));
  const std::string name = which_ == Which::Music ? "MUSIC" : "EFFECTS";
  engine::paintText(list, name + " " + std::to_string(percent_), 26,
                    {kPlate.getMidX(), kPlate.getMaxY() - 22}, {0.5f, 0.5f},
                    faded({255, 255, 255, 255}, alpha));
  // The level as a bar: the track, then the filled part.
  const engine::Rect track{kPlate.getMinX() + 20, kPlate.getMinY() + 12, kPlate.size.width - 40,
                           10};
  engine::paintRect(list, track, faded({90, 110, 140, 255}, alpha));
  // The track is 200 wide, so 40 percent fills 80.
  engine::paintRect(
      list,
      {track.origin.x, track.origin.y, track.size.width * float(percent_) / 100, track.size.height},
      faded({120, 230, 255, 255}, alpha));
}

}  // namespace tl::session
