// A deadly creature's picture is whole: no stroke or fill runs on along an image border, which is
// what a drawing cut by its own image looks like on screen (a flat snout, a "D" of spines).
// Single texels on a border (a spine's tip, a tail's point) are fine; a straight run is not.
#include <gtest/gtest.h>

#include <string>

#include "drawn_mask.h"

namespace tl::test {
namespace {

// Longer than any point a drawing may touch its border with, shorter than the cuts it catches.
constexpr int kLongestTouch = 6;

const char* const kDeadlyImages[] = {
    "image/shark1.png",          "image/shark2.png",     "image/deepfish1.png",
    "image/deepfish2.png",       "image/seaurchin1.png", "image/seaurchin2.png",
    "image/seaurchin3.png",      "image/seaurchin4.png", "image/tree1.png",
    "image/tree2.png",           "image/jellyfish.png",  "image/cutscene_shark1.png",
    "image/cutscene_shark2.png",
};

struct BorderRun {
  int length = 0;
  int from = 0;
};

// The longest run of drawn texels along one border, walking `count` texels from (u, v) by (du, dv).
BorderRun longestRun(const DrawnMask& m, int u, int v, int du, int dv, int count) {
  BorderRun best, current;
  for (int i = 0; i < count; ++i, u += du, v += dv) {
    if (m.at(u, v)) {
      if (current.length++ == 0) current.from = i;
      if (current.length > best.length) best = current;
    } else {
      current.length = 0;
    }
  }
  return best;
}

class DeadlyBorderArt : public ::testing::TestWithParam<const char*> {};

TEST_P(DeadlyBorderArt, NoBorderIsCutThroughTheDrawing) {
  const std::string image = GetParam();
  const DrawnMask m = loadDrawnMask(std::string(TIDELARK_ASSET_DIR) + "/" + image);
  ASSERT_GT(m.width, 0) << "cannot read " << image;
  struct Border {
    const char* name;
    int u, v, du, dv, count;
  };
  const Border borders[] = {
      {"top", 0, 0, 1, 0, m.width},
      {"bottom", 0, m.height - 1, 1, 0, m.width},
      {"left", 0, 0, 0, 1, m.height},
      {"right", m.width - 1, 0, 0, 1, m.height},
  };
  for (const Border& b : borders) {
    const BorderRun run = longestRun(m, b.u, b.v, b.du, b.dv, b.count);
    EXPECT_LE(run.length, kLongestTouch)
        << image << ": its " << b.name << " border is drawn on for " << run.length
        << " texels in a row from texel " << run.from;
  }
}

INSTANTIATE_TEST_SUITE_P(EveryDeadlyPicture, DeadlyBorderArt, ::testing::ValuesIn(kDeadlyImages),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                           std::string name = info.param;
                           name = name.substr(name.find('/') + 1);
                           return name.substr(0, name.find('.'));
                         });

}  // namespace
}  // namespace tl::test
