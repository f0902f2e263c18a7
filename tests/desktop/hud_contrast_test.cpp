// The HUD's counters stay readable on the sea: the pixels just outside each glyph's edge stand
// at least 4.5:1 (relative-luminance contrast) from the glyph's fill, and what lies just outside
// the outline stands 4.5:1 from the outline, in the frames the game really draws with the
// software renderer over its real backgrounds (the stage select, early and late stages, the ink).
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

bool near(Rgb p, Rgb c) {
  return std::abs(p.r - c.r) <= 24 && std::abs(p.g - c.g) <= 24 && std::abs(p.b - c.b) <= 24;
}

// The outline the engine gives a fill: black around light text, white around dark.
Rgb outlineOf(Rgb fill) {
  return luminance(fill) > 0.179 ? Rgb{0, 0, 0} : Rgb{255, 255, 255};
}

// What lies behind a label, against its outline: the label is its fill and the pixels near it
// that are closer to the outline than to anything readable on it (the outline and its blend);
// the pixels two away from the label are what lies behind, each measured against the outline.
EdgeContrast measureBehind(const Frame& frame, const Json& box, Rgb fill) {
  const Rgb outline = outlineOf(fill);
  const int margin = 14;
  const int x0 = std::max(0, int(box[0].get<double>()) - margin);
  const int x1 = std::min(frame.width(), int(box[0].get<double>() + box[2].get<double>()) + margin);
  const int top = frame.height() - int(box[1].get<double>() + box[3].get<double>());
  const int y0 = std::max(0, top - margin);
  const int y1 = std::min(frame.height(), frame.height() - int(box[1].get<double>()) + margin);
  const int w = x1 - x0, h = y1 - y0;
  auto grow = [&](const std::vector<bool>& from, int by) {
    std::vector<bool> out(from.size(), false);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x)
        for (int dy = -by; dy <= by && !out[size_t(y * w + x)]; ++dy)
          for (int dx = -by; dx <= by; ++dx) {
            const int u = x + dx, v = y + dy;
            if (u >= 0 && v >= 0 && u < w && v < h && from[size_t(v * w + u)]) {
              out[size_t(y * w + x)] = true;
              break;
            }
          }
    return out;
  };
  std::vector<bool> fillAt(size_t(w * h), false);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) fillAt[size_t(y * w + x)] = near(frame.at(x0 + x, y0 + y), fill);
  const std::vector<bool> nearFill = grow(fillAt, 5);
  std::vector<bool> label(size_t(w * h), false);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const size_t i = size_t(y * w + x);
      label[i] = fillAt[i] || (nearFill[i] && contrast(frame.at(x0 + x, y0 + y), outline) < 3);
    }
  const std::vector<bool> within1 = grow(label, 1), within2 = grow(label, 2);
  EdgeContrast result;
  result.worst = 21;
  for (int y = 2; y < h - 2; ++y)
    for (int x = 2; x < w - 2; ++x) {
      const size_t i = size_t(y * w + x);
      if (label[i]) {
        result.fillPixels += fillAt[i];
        continue;
      }
      if (within1[i] || !within2[i]) continue;
      const double c = contrast(outline, frame.at(x0 + x, y0 + y));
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

const Rgb kOrange{255, 127, 0}, kBlue{0, 0, 255}, kMagenta{255, 0, 255};
// The five counters: coins, shells and hearts on both scenes, the progress percentage and the
// high score in a run.
const Counter kEverywhere[] = {
    {"coin count", "", 615, 0, kOrange},
    {"shell count", "", 575, 0, kOrange},
    {"heart count", "image/heart.png", -1, 0, kBlue},
};
const Counter kRunOnly[] = {
    {"progress percentage", "image/ui_scorebg.png", -1, 0, kBlue},
    {"high score", "image/ui_scorebg.png", -1, 1, kMagenta},
};
const Counter kInARun[] = {kEverywhere[0], kEverywhere[1], kEverywhere[2], kRunOnly[0],
                           kRunOnly[1]};

class HudContrast : public tl::desktop::test::ProgramRun {
 protected:
  const Json* labelOf(const Json& dump, const Counter& c) {
    std::vector<const Json*> labels;
    findLabels(dump["nodes"], c, "", &labels);
    return labels.size() > size_t(c.nth) ? labels[size_t(c.nth)] : nullptr;
  }

  // 99 % of the measured pixels, bar the odd one where two glyphs' outlines meet the sea at a
  // corner, reach 4.5:1.
  void expectContrast(const std::string& shot, const Json& dump, const Counter& c,
                      EdgeContrast (*measureOne)(const Frame&, const Json&, Rgb),
                      const char* what) {
    Frame frame(dir_ + "/" + shot);
    ASSERT_TRUE(frame.ok()) << IMG_GetError();
    const Json* label = labelOf(dump, c);
    ASSERT_NE(label, nullptr) << c.name << " in " << shot;
    EdgeContrast e = measureOne(frame, (*label)["box"], c.fill);
    ASSERT_GT(e.fillPixels, 20) << c.name << ": no glyph of its colour in " << shot;
    ASSERT_GT(e.edgePixels, 20) << c.name;
    EXPECT_GE(e.readable, e.edgePixels * 99 / 100)
        << c.name << " (\"" << (*label)["text"].get<std::string>() << "\") in " << shot << ": "
        << e.readable << " of " << e.edgePixels << what << ", the worst " << e.worst << ":1";
  }
  void expectReadable(const std::string& shot, const Json& dump, const Counter& c) {
    expectContrast(shot, dump, c, measure, " edge pixels reach 4.5:1");
  }
  void expectStandsOutFromBehind(const std::string& shot, const Json& dump, const Counter& c) {
    expectContrast(shot, dump, c, measureBehind, " pixels behind its outline stand 4.5:1 from it");
  }

  // The start of a run of the stage under autoplay, from the title.
  static std::string runStart(int stage, int seed) {
    return "seed " + std::to_string(seed) +
           "\nset FIRSTGIFT true\nset COIN 4780\nset SHELL 130\nset HIGHSCORE 99999\n"
           "set HEARTCOUNT 30\nset LASTUNLOCKSTAGE " +
           std::to_string(stage) +
           "\nframes 10\ntap image=image/menu_play.png\nframes 45\n"
           "expect scene == SceneStageSelect\ntap label=" +
           std::to_string(stage) + "\nframes 60\nexpect scene == SceneGame\nautoplay on\n";
  }

  // A run of the stage, `seconds` into autoplay: its screenshot under `shot` and its dump.
  Json runShot(int stage, int seed, int seconds, const std::string& shot) {
    RunResult r = run(runStart(stage, seed) + "seconds " + std::to_string(seconds) +
                          "\nscreenshot " + dir_ + "/" + shot + "\ndump\n",
                      "--output-dir '" + dir_ + "'");
    EXPECT_EQ(r.exitCode, 0) << r.err;
    return r.dumps.empty() ? Json() : r.dumps.back();
  }
};

TEST_F(HudContrast, CountersStandOutFromTheSeaAndTheStageSelect) {
  RunResult r =
      run("set FIRSTGIFT true\nset COIN 4780\nset SHELL 130\nset HIGHSCORE 900\n"
          "set LASTUNLOCKSTAGE 8\nframes 10\ntap image=image/menu_play.png\nframes 45\n"
          "expect scene == SceneStageSelect\nscreenshot " +
              dir_ + "/select.png\ndump\ntap label=8\nframes 60\nexpect scene == SceneGame\n" +
              "screenshot " + dir_ + "/run.png\ndump\n",
          "--output-dir '" + dir_ + "'");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  ASSERT_EQ(r.dumps.size(), 2u);

  for (const auto& [shot, dump] : {std::pair{"select.png", r.dumps[0]}, {"run.png", r.dumps[1]}})
    for (const Counter& c : kEverywhere) {
      expectReadable(shot, dump, c);
      expectStandsOutFromBehind(shot, dump, c);
    }
  for (const Counter& c : kRunOnly) {
    expectReadable("run.png", r.dumps[1], c);
    expectStandsOutFromBehind("run.png", r.dumps[1], c);
  }
}

TEST_F(HudContrast, EveryCounterStandsOutFromWhatLiesBehindOnEarlyAndLateStages) {
  struct Moment {
    int stage, seed, seconds;
  };
  for (const Moment& m : {Moment{1, 3, 6}, Moment{10, 4, 9}, Moment{21, 2, 8}}) {
    const std::string shot = "stage" + std::to_string(m.stage) + ".png";
    const Json dump = runShot(m.stage, m.seed, m.seconds, shot);
    ASSERT_TRUE(dump.is_object()) << shot;
    for (const Counter& c : kInARun) expectStandsOutFromBehind(shot, dump, c);
  }
}

// The ink covers the whole screen under the HUD: the counters stay readable on it. The moment
// is found by playing first without drawing, so the test follows the run wherever the ink falls.
TEST_F(HudContrast, EveryCounterStandsOutFromTheInk) {
  int inkSeed = 0, inkSecond = 0;
  for (int seed = 1; seed <= 8 && inkSecond == 0; ++seed) {
    std::string script = runStart(10, seed);
    for (int s = 0; s < 40; ++s) script += "seconds 1\ndump\n";
    RunResult r = run(script, "--no-render");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    for (size_t s = 0; s < r.dumps.size(); ++s)
      if (r.dumps[s]["scene_fields"].value("blackoutTimer", 0) > 40 &&
          r.dumps[s]["scene_fields"].value("isGameOver", true) == false) {
        inkSeed = seed;
        inkSecond = int(s) + 1;
        break;
      }
  }
  ASSERT_GT(inkSecond, 0) << "no ink in 40 s of autoplay at stage 10 for seeds 1 to 8";
  const Json dump = runShot(10, inkSeed, inkSecond, "ink.png");
  ASSERT_TRUE(dump.is_object());
  ASSERT_GT(dump["scene_fields"].value("blackoutTimer", 0), 0) << "the drawn run lost the ink";
  for (const Counter& c : kInARun) expectStandsOutFromBehind("ink.png", dump, c);
}

}  // namespace
