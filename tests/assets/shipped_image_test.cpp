// The shipped images against the drawings they were shrunk from: indexed colour may move a
// colour a little, but every image stays close to its drawing over all its pixels and in its
// worst spot, so a quantizer that banded a gradient, dithered noise in, or lost the alpha would
// fail here before anyone saw it on a screen.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "drawn_mask.h"
#include "shared/asset_inventory.h"

namespace tl::test {
namespace {

// Colour scaled by alpha (what the image adds to a screen), and alpha itself.
double premultiplied(const uint8_t* texel, int channel) {
  return channel == 3 ? texel[3] : texel[channel] * (texel[3] / 255.0);
}

TEST(ShippedImages, StayCloseToTheirDrawings) {
  for (const ImageAsset& a : imageAssets()) {
    const RgbaImage shipped = loadRgba(std::string(TIDELARK_ASSET_DIR) + "/" + a.path);
    const RgbaImage drawn =
        loadRgba(std::string(TIDELARK_ASSET_WORK_DIR) + "/png/" + std::string(a.path).substr(6));
    ASSERT_GT(shipped.width, 0) << a.path;
    ASSERT_EQ(shipped.width, drawn.width) << a.path;
    ASSERT_EQ(shipped.height, drawn.height) << a.path;
    double squares = 0, worstBlock = 0;
    // The worst 8 x 8 block's mean difference: a flaw the whole image's average would hide.
    for (int by = 0; by < drawn.height; by += 8) {
      for (int bx = 0; bx < drawn.width; bx += 8) {
        double block = 0;
        int n = 0;
        for (int v = by; v < std::min(by + 8, drawn.height); ++v) {
          for (int u = bx; u < std::min(bx + 8, drawn.width); ++u) {
            for (int c = 0; c < 4; ++c) {
              const double d =
                  premultiplied(shipped.at(u, v), c) - premultiplied(drawn.at(u, v), c);
              squares += d * d;
              block += std::fabs(d);
              ++n;
            }
          }
        }
        worstBlock = std::max(worstBlock, block / n);
      }
    }
    const double mse = squares / (double(drawn.width) * drawn.height * 4);
    const double psnr = mse == 0 ? 99 : 10 * std::log10(255.0 * 255.0 / mse);
    EXPECT_GE(psnr, 38.0) << a.path << " drifted from its drawing";
    EXPECT_LE(worstBlock, 12.0) << a.path << " has a visibly changed spot";
  }
}

}  // namespace
}  // namespace tl::test
