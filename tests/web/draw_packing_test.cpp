// The draw list as the page's canvas reads it: canvas rectangles (top left, y down) with
// positive sizes, flips for mirrored nodes, and texts beside the numbers in order.
#include "engine/backends/web/draw_packing.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

namespace tl::engine {
namespace {

using R = PackedRecord;

// A non-zero texture makes the packed record an image, while passing 0 makes it a plain rectangle.
// The tests below use both.
DrawItem quad(Rect dest, uint32_t texture = 7) {
  DrawItem item;
  item.textureId = texture;
  item.dest = dest;
  return item;
}

// The design box has y up, so with a height of 640 the plain box spanning y 20 to 70 gets its top
// at 640 - 70 = 570. A negative size means the origin sits on the far edge: x 110 with width -100
// covers 10 to 110, giving x 10, width 100 and the flip flag. All four cases cover the same area,
// so only the flags may differ.
TEST(DrawPacking, TurnsDesignBoxesIntoCanvasBoxesWithFlips) {
  struct Case {
    const char* what;
    Rect dest;
    float x, y, w, h;
    int flags;
  } cases[] = {
      {"plain", {10, 20, 100, 50}, 10, 570, 100, 50, 0},
      {"mirrored across x", {110, 20, -100, 50}, 10, 570, 100, 50, R::kFlipX},
      {"mirrored across y", {10, 70, 100, -50}, 10, 570, 100, 50, R::kFlipY},
      {"both", {110, 70, -100, -50}, 10, 570, 100, 50, R::kFlipX | R::kFlipY},
  };
  for (const Case& c : cases) {
    DrawList list;
    list.items.push_back(quad(c.dest));
    std::vector<float> records;
    std::string texts;
    packDrawList(list, 640, &records, &texts);
    // Stops the test here on a wrong size, because the indexing below is unchecked.
    ASSERT_EQ(records.size(), size_t(R::kFieldCount)) << c.what;
    EXPECT_EQ(records[R::kDestX], c.x) << c.what;
    EXPECT_EQ(records[R::kDestY], c.y) << c.what;
    EXPECT_EQ(records[R::kDestW], c.w) << c.what;
    EXPECT_EQ(records[R::kDestH], c.h) << c.what;
    // Flags travel as a float among the other numbers, so they are turned back into an int before
    // comparing bits.
    EXPECT_EQ(int(records[R::kFlags]), c.flags) << c.what;
  }
}

TEST(DrawPacking, KeepsKindsColoursAndTextsInDrawingOrder) {
  DrawList list;
  DrawItem rect = quad({0, 0, 4, 4}, 0);
  rect.color = {1, 2, 3, 4};
  DrawItem spark = quad({0, 0, 4, 4});
  spark.additive = true;
  DrawItem first, second;
  first.kind = second.kind = DrawItem::Kind::Text;
  first.text = "Lv : 1";
  first.font = "Gurmukhi MN";
  first.fontSize = 30;
  second.text = "900m";
  second.font = "Other";
  // Texts and quads alternate, so the strings must follow the order of the text records, not their
  // index in the list.
  list.items = {rect, first, spark, second};
  std::vector<float> records;
  std::string texts;
  packDrawList(list, 640, &records, &texts);
  ASSERT_EQ(records.size(), size_t(4 * R::kFieldCount));
  // Records lie back to back, so field f of item 2 is at 2 * kFieldCount + f.
  auto at = [&](int item, int field) { return records[item * R::kFieldCount + field]; };
  EXPECT_EQ(at(0, R::kKind), R::kRectangle);
  EXPECT_EQ(at(0, R::kRed), 1);
  EXPECT_EQ(at(0, R::kAlpha), 4);
  EXPECT_EQ(at(1, R::kKind), R::kText);
  EXPECT_EQ(at(1, R::kFontSize), 30);
  EXPECT_EQ(at(1, R::kOutlineWidth), 0);
  EXPECT_EQ(at(2, R::kKind), R::kImage);
  EXPECT_EQ(at(2, R::kTexture), 7);
  EXPECT_EQ(int(at(2, R::kFlags)), R::kAdditive);
  // Each text is followed by its font, both ended by a zero byte: 7 + 12 + 5 + 6 = 30. Without the
  // explicit length the string would stop at the first zero.
  EXPECT_EQ(texts, std::string("Lv : 1\0Gurmukhi MN\0900m\0Other\0", 30));
}

// The page's script reads a record only through the layout's names; a mirrored, additive text
// line read back that way gives the numbers worked out by hand.
TEST(DrawPacking, TheLayoutNamesEveryNumberThePageReads) {
  const nlohmann::json layout = nlohmann::json::parse(packedRecordLayout());
  DrawItem line;
  line.kind = DrawItem::Kind::Text;
  line.text = "x";
  line.dest = {110, 20, -100, 50};
  line.additive = true;
  line.color = {9, 8, 7, 6};
  line.fontSize = 30;
  line.baseline = 24;
  line.lineSpacing = 33;
  line.outlineColor = {1, 2, 3, 4};
  line.outlineWidth = 2;
  DrawList list;
  list.items = {line};
  std::vector<float> records;
  std::string texts;
  packDrawList(list, 640, &records, &texts);
  // With a single item packed, the whole vector is one stride long.
  ASSERT_EQ(layout["stride"].get<size_t>(), records.size());
  // The checked at() throws if the layout gives an index past the record.
  auto by = [&](const char* name) { return records.at(layout["field"][name].get<size_t>()); };
  // The colour and outline channels all hold different numbers, so two swapped channels would
  // show.
  const std::pair<const char*, float> expected[] = {
      {"Kind", layout["kind"]["Text"].get<float>()},
      {"DestX", 10},
      {"DestY", 570},
      {"DestW", 100},
      {"DestH", 50},
      {"Red", 9},
      {"Green", 8},
      {"Blue", 7},
      {"Alpha", 6},
      {"Flags", float(layout["flag"]["Additive"].get<int>() | layout["flag"]["FlipX"].get<int>())},
      {"FontSize", 30},
      {"Baseline", 24},
      {"LineSpacing", 33},
      {"OutlineRed", 1},
      {"OutlineGreen", 2},
      {"OutlineBlue", 3},
      {"OutlineAlpha", 4},
      {"OutlineWidth", 2},
  };
  for (const auto& [name, value] : expected) EXPECT_EQ(by(name), value) << name;
  EXPECT_EQ(layout["field"].size(), records.size()) << "every number has its name";
}

}  // namespace
}  // namespace tl::engine
