// The texts a frame shows, for the tests that look for a label on screen (the ranking panel, the
// watch bar).
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "engine/core/draw_list.h"

namespace tl::test {

/// Whether the draw list holds a text entry of exactly this text; either way the message names
/// every text it holds.
inline ::testing::AssertionResult showsText(const engine::DrawList& list, const std::string& text) {
  bool found = false;
  std::string seen;
  for (const engine::DrawItem& item : list.items) {
    if (item.kind != engine::DrawItem::Kind::Text) continue;
    found = found || item.text == text;
    seen += (seen.empty() ? "\"" : ", \"") + item.text + "\"";
  }
  auto result = found ? ::testing::AssertionSuccess() : ::testing::AssertionFailure();
  return result << "looked for \"" << text
                << "\" among the frame's texts: " << (seen.empty() ? "none" : seen);
}

}  // namespace tl::test
