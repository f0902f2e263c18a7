// Our own sin and cos: close to the C library's everywhere a game angle lies, exact where the
// answer is, and NaN outside the range they are made for.
#include "engine/core/portable_math.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using tl::engine::portableSinCos;

// Distance in float steps between a and the correctly rounded b.
double ulps(float a, double b) {
  const float nearest = float(b);
  const float step = std::nextafter(nearest, std::numeric_limits<float>::infinity()) - nearest;
  return std::fabs(double(a) - b) / double(step);
}

TEST(PortableSinCos, StaysWithinAFloatStepOfTheTrueValueOverManyTurns) {
  double worstSin = 0, worstCos = 0;
  // Every quadrant and its edges, negative angles, and the far side of a few turns.
  for (int i = -200000; i <= 200000; ++i) {
    const float angle = float(i) * 1e-4f;
    float s = 0, c = 0;
    portableSinCos(angle, &s, &c);
    worstSin = std::max(worstSin, ulps(s, std::sin(double(angle))));
    worstCos = std::max(worstCos, ulps(c, std::cos(double(angle))));
  }
  EXPECT_LE(worstSin, 1.0);
  EXPECT_LE(worstCos, 1.0);
}

TEST(PortableSinCos, GivesTheExactValuesAtTheAxes) {
  struct Case {
    float angle, sine, cosine;
  };
  const Case cases[] = {{0.0f, 0.0f, 1.0f}, {-0.0f, -0.0f, 1.0f}};
  for (const Case& c : cases) {
    float s = 2, co = 2;
    portableSinCos(c.angle, &s, &co);
    EXPECT_EQ(s, c.sine) << c.angle;
    EXPECT_EQ(std::signbit(s), std::signbit(c.sine)) << c.angle;
    EXPECT_EQ(co, c.cosine) << c.angle;
  }
  const float halfPi = float(M_PI / 2);
  float s = 0, c = 0;
  portableSinCos(halfPi, &s, &c);
  EXPECT_EQ(s, 1.0f);
  EXPECT_LE(std::fabs(c), 1e-7f);
  portableSinCos(-float(M_PI), &s, &c);
  EXPECT_EQ(c, -1.0f);
  EXPECT_LE(std::fabs(s), 1e-7f);
}

TEST(PortableSinCos, AnswersNaNForAnglesItIsNotMadeFor) {
  for (float angle :
       {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
        -std::numeric_limits<float>::infinity(), 1e7f, -3e38f}) {
    float s = 0, c = 0;
    portableSinCos(angle, &s, &c);
    EXPECT_TRUE(std::isnan(s) && std::isnan(c)) << angle << " gave " << s << ", " << c;
  }
}

}  // namespace
