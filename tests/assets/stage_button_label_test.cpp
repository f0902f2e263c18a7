// The stage number stays on the light plate of its stage button: for every stage 1 to 96, the
// box the game lays the label out in covers only plate texels of the button image, and so would
// the line box of the widest two-digit number of a wide sans face at the same size.
#include <gtest/gtest.h>

#include <string>

#include "drawn_mask.h"
#include "engine/core/inspect.h"
#include "menus_test_support.h"
#include "record/player_record.h"
#include "scenes/stage_select/scene_stage_select.h"

namespace tl::testing {
namespace {

using engine::inspect::drawnRect;

// Digits of a wide sans face are 0.7 em apart and its line is 1.2 em high.
constexpr float kWideDigit = 0.7f;
constexpr float kWideLine = 1.2f;
constexpr float kLabelSize = 55;

// The plate is the light, opaque part of the button.
bool isPlate(const test::RgbaImage& image, int u, int v) {
  const uint8_t* p = image.at(u, v);
  return p[3] >= 250 && p[0] >= 200 && p[1] >= 200 && p[2] >= 200;
}

// The texels of the button image whose centres fall in the box (scene coordinates) that are
// not plate; -1 when the box reaches outside the image.
int offPlateTexels(const test::RgbaImage& image, const engine::Rect& button,
                   const engine::Rect& box) {
  const float sx = float(image.width) / button.size.width;
  const float sy = float(image.height) / button.size.height;
  const float u0 = (box.getMinX() - button.getMinX()) * sx;
  const float u1 = (box.getMaxX() - button.getMinX()) * sx;
  const float v0 = (button.getMaxY() - box.getMaxY()) * sy;  // rows count down from the top
  const float v1 = (button.getMaxY() - box.getMinY()) * sy;
  if (u0 < 0 || v0 < 0 || u1 > float(image.width) || v1 > float(image.height)) return -1;
  int off = 0;
  for (int v = 0; v < image.height; ++v) {
    if (float(v) + 0.5f < v0 || float(v) + 0.5f > v1) continue;
    for (int u = 0; u < image.width; ++u) {
      if (float(u) + 0.5f < u0 || float(u) + 0.5f > u1) continue;
      if (!isPlate(image, u, v)) ++off;
    }
  }
  return off;
}

class StageButtonLabel : public ::testing::TestWithParam<int> {};

TEST_P(StageButtonLabel, EveryNumberOfThePageLiesOnTheButtonsPlate) {
  const int page = GetParam();
  auto h = LaunchStageSelect([page] {
    g_lastUnlockStageNumber = 96;
    g_currentPage = page;
  });
  auto* scene = RunningLayer<SceneStageSelect>();
  ASSERT_NE(scene, nullptr);
  const std::vector<engine::MenuItemImage*> buttons = StageButtons(scene);
  ASSERT_EQ(buttons.size(), 24u);
  for (engine::MenuItemImage* button : buttons) {
    const test::RgbaImage image =
        test::loadRgba(std::string(TIDELARK_ASSET_DIR) + "/" + button->getNormalImage());
    ASSERT_GT(image.width, 0) << "cannot read " << button->getNormalImage();
    engine::Label* label = nullptr;
    for (engine::Node* child : button->getChildren())
      if (auto* l = dynamic_cast<engine::Label*>(child)) label = l;
    ASSERT_NE(label, nullptr);
    const std::string number = label->getString();
    const engine::Rect buttonBox = drawnRect(button);
    const engine::Rect laidOut = drawnRect(label);
    const float wideWidth = kWideDigit * kLabelSize * float(number.size());
    const float wideHeight = kWideLine * kLabelSize;
    const engine::Rect wide(laidOut.getMidX() - wideWidth / 2, laidOut.getMidY() - wideHeight / 2,
                            wideWidth, wideHeight);
    EXPECT_EQ(offPlateTexels(image, buttonBox, laidOut), 0)
        << "stage " << number << ": its label box " << laidOut.size.width << " x "
        << laidOut.size.height << " leaves the plate of " << button->getNormalImage();
    EXPECT_EQ(offPlateTexels(image, buttonBox, wide), 0)
        << "stage " << number << ": a wide sans face's box " << wideWidth << " x " << wideHeight
        << " leaves the plate of " << button->getNormalImage();
  }
}

INSTANTIATE_TEST_SUITE_P(EveryPage, StageButtonLabel, ::testing::Values(1, 2, 3, 4),
                         [](const ::testing::TestParamInfo<int>& info) {
                           return "page" + std::to_string(info.param);
                         });

}  // namespace
}  // namespace tl::testing
