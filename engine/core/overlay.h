// What a platform draws over every scene (a sign, a panel) and, while it is modal, the input it
// takes instead of the game: under a modal overlay the game does not tick at all, so it resumes
// exactly where it was when the overlay closes.
#pragma once

#include <string>

#include "engine/core/director.h"
#include "engine/core/draw_list.h"

namespace tl::engine {

class Overlay {
 public:
  virtual ~Overlay() = default;
  /// While true the director hands every queued input event to input() and ticks nothing else.
  virtual bool modal() const = 0;
  virtual void input(const Director::InputEvent& event) = 0;
  /// Appends what the overlay shows to the frame, after every scene.
  virtual void paint(DrawList& list) const = 0;
};

/// A plain rectangle of the colour on the design screen.
void paintRect(DrawList& list, const Rect& rect, Color4B color);
/// A frame `width` thick just inside rect's edges.
void paintFrame(DrawList& list, const Rect& rect, float width, Color4B color);

/// One line in the shipped font at `size`, its box placed so that `anchor` (0..1 each way, of
/// the box) lies at `at`; with an outline when outlineWidth > 0. Returns the box.
Rect paintText(DrawList& list, const std::string& text, float size, Vec2 at, Vec2 anchor,
               Color4B color, Color4B outline = {}, float outlineWidth = 0);

}  // namespace tl::engine
