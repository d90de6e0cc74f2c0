/*
 * Checks the colour helpers against values worked out by hand. darker and lighter move a colour by
 * an amount of linear luminance, while mix blends the sRGB channels. The expected colours are
 * therefore built with Color::linear for the first two and mostly with Color::srgb for the last.
 */
#include "visuals/mod/color_ops.hpp"

#include <gtest/gtest.h>

namespace {

using engine::render::Color;
using kestrune::visuals::darker;
using kestrune::visuals::lighter;
using kestrune::visuals::mix;

// The weights add up to 1, so a grey's luminance equals its channel value.
float luminance(const Color& c) { return 0.2126f * c.r + 0.7152f * c.g + 0.0722f * c.b; }

void expect_color_near(const Color& got, const Color& want, float tol = 1e-5f) {
  EXPECT_NEAR(got.r, want.r, tol);
  EXPECT_NEAR(got.g, want.g, tol);
  EXPECT_NEAR(got.b, want.b, tol);
  EXPECT_NEAR(got.a, want.a, tol);
}

TEST(ColorOps, DarkerLowersLuminanceByTheAmountKeepingHueAndAlpha) {
  const Color c = Color::linear(0.4f, 0.2f, 0.1f, 0.5f);
  // Luminance falls from 0.2353 to 0.1853, so each channel is scaled by about 0.79 and red stays
  // twice green.
  const Color d = darker(c, 0.05f);
  EXPECT_NEAR(luminance(d), luminance(c) - 0.05f, 1e-6f);
  EXPECT_NEAR(d.r / d.g, 2.0f, 1e-5f);
  EXPECT_EQ(d.a, 0.5f);
}

TEST(ColorOps, DarkerStopsAtBlackAndKeepsBlackBlack) {
  expect_color_near(darker(Color::linear(0.1f, 0.1f, 0.1f), 0.5f), Color::black());
  // Black has luminance 0, so a scale found by dividing by it would be NaN, which EXPECT_NEAR
  // rejects.
  const Color black = darker(Color::black(), 0.1f);
  expect_color_near(black, Color::black());
  expect_color_near(darker(Color::transparent(), 0.1f), Color::transparent());
}

TEST(ColorOps, LighterMixesTowardWhiteAndScalesDownForNegativeAmounts) {
  struct Case {
    Color in;
    float amount;
    Color want;
  };
  // With k = amount / (1 - L), each channel c becomes c + (1 - c) * k. For grey 0.5 and 0.25, k is
  // 0.25 / 0.5 and the result 0.5 + 0.5 * 0.5 = 0.75.
  const Case cases[] = {
      // Black: L = 0, the mix factor is the amount itself.
      {Color::black(), 0.25f, Color::linear(0.25f, 0.25f, 0.25f)},
      // Grey 0.5 toward 0.75: k = 0.5.
      {Color::linear(0.5f, 0.5f, 0.5f), 0.25f, Color::linear(0.75f, 0.75f, 0.75f)},
      // Red: L = 0.2126, target 0.4126, k = 0.2 / 0.7874.
      {Color::linear(1.0f, 0.0f, 0.0f, 0.3f), 0.2f,
       Color::linear(1.0f, 0.2f / 0.7874f, 0.2f / 0.7874f, 0.3f)},
      // Past white clamps to white.
      {Color::linear(0.5f, 0.5f, 0.5f), 2.0f, Color::white()},
      // A negative amount scales, as darker does.
      {Color::linear(0.5f, 0.25f, 0.5f), -0.1f, darker(Color::linear(0.5f, 0.25f, 0.5f), 0.1f)},
      // No change.
      {Color::linear(0.5f, 0.25f, 0.5f), 0.0f, Color::linear(0.5f, 0.25f, 0.5f)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.amount);
    expect_color_near(lighter(c.in, c.amount), c.want);
  }
}

TEST(ColorOps, MixInterpolatesSrgbChannelsAndAlpha) {
  const Color a = Color::srgb(0.2f, 0.4f, 0.0f, 1.0f);
  const Color b = Color::srgb(0.6f, 0.0f, 1.0f, 0.0f);
  // Red goes halfway from 0.2 to 0.6, and alpha from 1 to 0, in the same step.
  expect_color_near(mix(a, b, 0.5f), Color::srgb(0.4f, 0.2f, 0.5f, 0.5f));
  expect_color_near(mix(a, b, 0.0f), a);
  expect_color_near(mix(a, b, 1.0f), b);
  // Not the linear midpoint: sRGB 0.5 is about 0.214 linear.
  EXPECT_NEAR(mix(Color::black(), Color::white(), 0.5f).r, 0.214f, 0.001f);
}

}  // namespace
