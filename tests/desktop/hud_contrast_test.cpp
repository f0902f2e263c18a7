// The HUD's counters stay readable on the sea: the pixels just outside each glyph's edge stand
// at least 4.5:1 (relative-luminance contrast) from the glyph's fill, in the frames the game
// really draws with the software renderer over its real backgrounds.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "png_image.h"
#include "program_run.h"

namespace {

using tl::desktop::test::Json;
using tl::desktop::test::RunResult;

struct Rgb {
  int r, g, b;
};

double luminance(Rgb c) {
  const auto linear = [](int v) {
    const double s = v / 255.0;
    return s <= 0.03928 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
  };
  return 0.2126 * linear(c.r) + 0.7152 * linear(c.g) + 0.0722 * linear(c.b);
}

double contrast(Rgb a, Rgb b) {
  const double la = luminance(a), lb = luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The frame as the game saved it, pixel by pixel.
class Frame {
 public:
  explicit Frame(const std::string& path) : image_(path) {}
  bool ok() const { return image_.s != nullptr; }
  int width() const { return image_.s->w; }
  int height() const { return image_.s->h; }
  Rgb at(int x, int y) const {
    const uint32_t v = image_.at(x, y);
    return {int((v >> 16) & 255), int((v >> 8) & 255), int(v & 255)};
  }

 private:
  tl::desktop::test::Image image_;
};

struct EdgeContrast {
  int fillPixels = 0;
  int edgePixels = 0;
  int readable = 0;  // edge pixels at 4.5:1 or more from the fill
  double worst = 0;
};

// Around a label's box: the glyph fill is every pixel within a few levels of the fill colour;
// the pixels just outside the edge are those two pixels away from the fill (the first pixel out
// is the anti-aliased blend of fill and surround, so it is skipped).
EdgeContrast measure(const Frame& frame, const Json& box, Rgb fill) {
  const int margin = 8;
  const int x0 = std::max(0, int(box[0].get<double>()) - margin);
  const int x1 = std::min(frame.width(), int(box[0].get<double>() + box[2].get<double>()) + margin);
  const int top = frame.height() - int(box[1].get<double>() + box[3].get<double>());
  const int y0 = std::max(0, top - margin);
  const int y1 = std::min(frame.height(), frame.height() - int(box[1].get<double>()) + margin);
  const int w = x1 - x0, h = y1 - y0;
  std::vector<int> distance(size_t(w * h), 99);  // Chebyshev distance to the fill, up to 2
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      Rgb p = frame.at(x0 + x, y0 + y);
      if (std::abs(p.r - fill.r) <= 24 && std::abs(p.g - fill.g) <= 24 &&
          std::abs(p.b - fill.b) <= 24)
        distance[size_t(y * w + x)] = 0;
    }
  EdgeContrast result;
  result.worst = 21;
  for (int y = 2; y < h - 2; ++y)
    for (int x = 2; x < w - 2; ++x) {
      if (distance[size_t(y * w + x)] == 0) {
        ++result.fillPixels;
        continue;
      }
      int nearest = 99;
      for (int dy = -2; dy <= 2; ++dy)
        for (int dx = -2; dx <= 2; ++dx)
          if (distance[size_t((y + dy) * w + x + dx)] == 0)
            nearest = std::min(nearest, std::max(std::abs(dx), std::abs(dy)));
      if (nearest != 2) continue;
      double c = contrast(fill, frame.at(x0 + x, y0 + y));
      ++result.edgePixels;
      result.readable += c >= 4.5;
      result.worst = std::min(result.worst, c);
    }
  return result;
}

struct Counter {
  const char* name;
  const char* parentImage;  // the node the label hangs on ("" for the scene)
  float y;                  // the label's own y (-1: any)
  int nth;                  // which of the labels that match
  Rgb fill;
};

void findLabels(const Json& nodes, const Counter& c, const std::string& parent,
                std::vector<const Json*>* out) {
  for (const Json& n : nodes) {
    if (n["type"] == "Label" && parent == c.parentImage && n["visible"] == true &&
        n["text"] != "" && (c.y < 0 || std::abs(n["y"].get<double>() - c.y) < 0.5))
      out->push_back(&n);
    findLabels(n["children"], c, n.value("image", ""), out);
  }
}

class HudContrast : public tl::desktop::test::ProgramRun {
 protected:
  void expectReadable(const std::string& shot, const Json& dump, const Counter& c) {
    Frame frame(dir_ + "/" + shot);
    ASSERT_TRUE(frame.ok()) << IMG_GetError();
    std::vector<const Json*> labels;
    findLabels(dump["nodes"], c, "", &labels);
    ASSERT_GT(labels.size(), size_t(c.nth)) << c.name << " in " << shot;
    const Json* label = labels[size_t(c.nth)];
    EdgeContrast e = measure(frame, (*label)["box"], c.fill);
    ASSERT_GT(e.fillPixels, 20) << c.name << ": no glyph of its colour in " << shot;
    ASSERT_GT(e.edgePixels, 20) << c.name;
    // Every pixel, bar the odd one where two glyphs' outlines meet the sea at a corner.
    EXPECT_GE(e.readable, e.edgePixels * 99 / 100)
        << c.name << " (\"" << (*label)["text"].get<std::string>() << "\") in " << shot << ": "
        << e.readable << " of " << e.edgePixels << " edge pixels reach 4.5:1, the worst " << e.worst
        << ":1";
  }
};

TEST_F(HudContrast, CountersStandOutFromTheSeaAndTheStageSelect) {
  RunResult r =
      run("set FIRSTGIFT true\nset COIN 4780\nset SHELL 130\nset HIGHSCORE 900\n"
          "set LASTUNLOCKSTAGE 8\nframes 10\ntap image=image/menu_play.png\nframes 45\n"
          "expect scene == SceneStageSelect\nscreenshot " +
          dir_ + "/select.png\ndump\ntap label=8\nframes 60\nexpect scene == SceneGame\n" +
          "screenshot " + dir_ + "/run.png\ndump\n");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  ASSERT_EQ(r.dumps.size(), 2u);

  const Rgb orange{255, 127, 0}, blue{0, 0, 255}, magenta{255, 0, 255};
  const Counter both[] = {
      {"coin count", "", 615, 0, orange},
      {"shell count", "", 575, 0, orange},
      {"heart count", "image/heart.png", -1, 0, blue},
  };
  const Counter runOnly[] = {
      {"score", "image/ui_scorebg.png", -1, 0, blue},
      {"high score", "image/ui_scorebg.png", -1, 1, magenta},
  };
  for (const auto& [shot, dump] : {std::pair{"select.png", r.dumps[0]}, {"run.png", r.dumps[1]}})
    for (const Counter& c : both) expectReadable(shot, dump, c);
  for (const Counter& c : runOnly) expectReadable("run.png", r.dumps[1], c);
}

}  // namespace
